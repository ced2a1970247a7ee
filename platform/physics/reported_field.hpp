#pragma once
// ReportedField: a configured field of a physics component, read and assigned as the plain value.
// An assignment tells the owner (Owner::FieldWritten) that it was written, so that the physics
// world looks at a component only after code wrote it and never polls the others. The world
// writes back what a step computed (a body's motion) without a report.
namespace gb {

namespace physics_detail {
class WorldImpl;
}  // namespace physics_detail

template <class Owner, class T>
class ReportedField {
public:
    ReportedField(Owner* owner, T value) : m_owner(owner), m_value(value) {}
    ReportedField(const ReportedField&) = delete;
    ReportedField& operator=(const ReportedField& other) { return *this = other.m_value; }
    ReportedField& operator=(const T& value) {
        m_value = value;
        m_owner->FieldWritten();
        return *this;
    }
    operator const T&() const { return m_value; }
    const T& Get() const { return m_value; }
    friend bool operator==(const ReportedField& a, const T& b) { return a.m_value == b; }

private:
    friend class physics_detail::WorldImpl;
    Owner* m_owner;
    T m_value;
};

}  // namespace gb
