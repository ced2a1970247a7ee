#pragma once
// The one information line a weapon writes when a hit of it deals damage, so that logs of whole
// fights can be read back per weapon and per vehicle:
//   weapon hit: kind=<kind> side=<player|opponent> target=<section name> damage=<number>
#include <string>
#include <string_view>

namespace gb {

class Log;
class SceneObject;

// "opponent" for a weapon on a vehicle driven by the opponent's BasicAi, else "player".
const char* WeaponSide(const SceneObject& weapon);

// The damage with up to two decimals and no trailing zeros: 20, 4.5, 0.33.
std::string DamageText(float damage);

// Logs the line for a hit of `damage` on `target`; a hit that deals nothing logs nothing.
void LogWeaponHit(Log& log, std::string_view kind, std::string_view side, const SceneObject& target, float damage);

}  // namespace gb
