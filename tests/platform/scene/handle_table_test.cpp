// The handle table moves its slots when it grows; a handle resolves to its owner wherever the
// slots now are, and a released one to nothing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/scene/handle_table.hpp"

namespace gb {
namespace {

struct Owner final : HandleOwner {};

class HandleTableTest : public ::testing::Test {
protected:
    ~HandleTableTest() override {
        for (auto& owner : owners) HandleTable::Release(*owner);
    }
    Owner& Take() {
        owners.push_back(std::make_unique<Owner>());
        HandleTable::Acquire(*owners.back());
        return *owners.back();
    }
    static HandleOwner* Resolve(const Owner& owner, uint32_t generation) {
        return HandleTable::Resolve(owner.HandleIndex(), generation);
    }
    std::vector<std::unique_ptr<Owner>> owners;
};

TEST_F(HandleTableTest, AHandleResolvesAfterAReserveMovesTheSlots) {
    Owner& early = Take();
    const uint32_t generation = early.HandleGeneration();
    HandleTable::Reserve(HandleTable::LiveCount() + 5000);
    ASSERT_EQ(Resolve(early, generation), &early);
    // Released in the slots' new place: a resolve that read the old place would still find it.
    HandleTable::Release(early);
    EXPECT_EQ(Resolve(early, generation), nullptr);
    HandleTable::Acquire(early);
    EXPECT_EQ(Resolve(early, early.HandleGeneration()), &early);
}

TEST_F(HandleTableTest, HandlesResolveAsTheTableGrowsByTakingThem) {
    Owner& early = Take();
    for (int i = 0; i < 10000; ++i) Take();
    EXPECT_EQ(Resolve(early, early.HandleGeneration()), &early);
    const Owner& last = *owners.back();
    EXPECT_EQ(Resolve(last, last.HandleGeneration()), &last);
    EXPECT_EQ(HandleTable::Resolve(0xFFFFFFFEu, 1), nullptr) << "past the table's end";
}

}  // namespace
}  // namespace gb
