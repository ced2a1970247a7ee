#include "combat/weapon_hit.hpp"

#include <cstdio>

#include "driving/basic_ai.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/services/log.hpp"

namespace gb {

const char* WeaponSide(const SceneObject& weapon) {
    return weapon.GetComponentInParent<BasicAi>() ? "opponent" : "player";
}

std::string DamageText(float damage) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", damage);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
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
