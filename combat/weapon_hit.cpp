#include "combat/weapon_hit.hpp"

#include <cmath>
#include <cstdio>

#include "driving/basic_ai.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"

namespace gb {

const char* WeaponSide(const SceneObject& weapon) {
    return weapon.GetComponentInParent<BasicAi>() ? "opponent" : "player";
}

// "%.2f" as printf writes it, with the zeros after the point taken off. Within 1e15 the digits
// come from the damage in hundredths, rounded as printf rounds (to nearest, a tie to even): a
// float times 100 is exact in a double, so rounding the product rounds the damage itself.
// printf's own conversion costs about a thousand instructions, and a flame hit writes a number
// for each collider in reach; it is left the values beyond, infinities and NaN.
std::string DamageText(float damage) {
    std::string s;
    if (std::fabs(damage) < 1e15f) {
        const long long hundredths = std::llrint(static_cast<double>(damage) * 100.0);
        const unsigned long long magnitude = static_cast<unsigned long long>(hundredths < 0 ? -hundredths : hundredths);
        s = hundredths < 0 ? "-" : "";  // no sign on a damage that rounds to 0
        s += std::to_string(magnitude / 100);
        s += '.';
        s += static_cast<char>('0' + magnitude % 100 / 10);
        s += static_cast<char>('0' + magnitude % 10);
    } else {
        char text[48];
        std::snprintf(text, sizeof text, "%.2f", damage);
        s = text;
    }
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

void LogWeaponHit(Log& log, std::string_view kind, std::string_view side, const SceneObject& target, float damage) {
    if (!(damage > 0)) return;
    // One buffer for every hit line: the lines are much alike in length, so after the first few
    // hits it has room for each and a hit allocates nothing (the log copies the text only when
    // someone reads it).
    thread_local std::string line;
    line.assign("weapon hit: kind=");
    line.append(kind).append(" side=").append(side).append(" target=").append(target.name);
    line.append(" damage=").append(DamageText(damage));
    log.Info(line);
}

}  // namespace gb
