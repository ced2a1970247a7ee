// Robustness: truncated and mutated level files and input scripts. Every result is either data
// that loads (and a level then runs a few frames) or errors that name the file. Bounded and
// deterministic: a fixed seed and a fixed number of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/data/level_data.hpp"
#include "platform/data/scene_dump.hpp"
#include "platform/services/input.hpp"
#include "platform/services/input_script.hpp"
#include "tests/platform/data/level_test_util.hpp"
#include "tests/support/temp_dir.hpp"

namespace gb {
namespace {

namespace fs = std::filesystem;
using testing::kFrame;

// Every field type, records, sprites, two templates (one spawning the other), children, and
// references within templates, from templates to the scene and forward in the scene.
const char* const kBaseLevel = R"({
  "format": 1, "scene": "fuzz",
  "sprites": {"icon": "icon.png"},
  "probes": {"alpha": {"c_Value": 2, "c_Icon": "sprite:icon", "c_Spawn": "template:unit"}, "beta": {"c_Value": -1}},
  "templates": {
    "unit": {"id": "body", "name": "Unit", "rotation": [0, 0, 0, 1],
      "components": [{"type": "DataProbe", "c_Target": "object:x", "c_Targets": ["object:body", "object:base", null],
                      "c_Peer": "component:gun/DataProbe", "c_AnyPart": "component:base/DataProbeMarker",
                      "c_Slot": {"c_Amount": 3, "c_Entry": "probe:beta", "c_Holder": "object:gun"},
                      "c_Slots": [{"c_Holder": "object:base"}, {}]}],
      "children": [{"id": "x", "name": "LocalX", "layer": 2},
                   {"id": "gun", "name": "Gun", "components": [{"type": "DataProbe", "c_Target": "object:base",
                                                                "c_Spawn": "template:bolt", "c_SpawnOnStart": true}]}]},
    "bolt": {"name": "Bolt", "scale": [0.5, 0.5, 0.5], "components": [{"type": "DataProbeMarker", "c_Weight": 2}]}
  },
  "objects": [
    {"id": "base", "name": "Base", "tag": "Player", "layer": 5, "position": [1, 2, 3], "rotation": [0, 90, 0],
     "scale": [2, 2, 2], "rect": {"size": [100, 50], "pivot": [0.5, 0]},
     "components": [{"type": "DataProbeMarker"}, {"type": "DataProbe", "enabled": false, "c_Count": 4}]},
    {"id": "spawner", "name": "Spawner", "components": [{"type": "DataProbe",
       "c_Flag": true, "c_Count": -7, "c_Small": 200, "c_Big": -9000000000, "c_Huge": 18446744073709551615,
       "c_Speed": 0.1, "c_Precise": 2.5, "c_Label": "spawner", "c_Size": [3, 4], "c_Offset": [1, 2, 3],
       "c_Plane": [0, 1, 0, 5], "c_Turn": [10, 20, 30], "c_Tint": [1, 0.5, 0.25],
       "c_Matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1],
       "c_Mask": [0, 5, 31], "c_Mode": "Fast", "c_Counts": [1, 2, 3],
       "c_Target": "object:base", "c_Targets": ["object:x", "object:spawner"],
       "c_Peer": "component:base/DataProbe", "c_AnyPart": "component:x/DataProbeMarker",
       "c_Spawn": "template:unit", "c_SpawnOnStart": true, "c_Icon": "sprite:icon", "c_Entry": "probe:alpha",
       "c_Slot": {"c_Amount": 2, "c_Entry": "probe:alpha", "c_Holder": "object:base"}}],
     "children": [{"id": "x", "name": "SceneX", "active": false,
                   "components": [{"type": "DataProbeMarker", "enabled": false}]},
                  {"name": "Plain"}]}
  ]
})";

// Deterministic choices: the engine's raw output, never a library distribution.
class Dice {
public:
    // Takes the remainder of a raw draw, giving 0 to n - 1. For n of 0 it returns 0 without
    // drawing, as a remainder by zero is undefined. The standard fixes the number sequence of
    // mt19937 but leaves the distributions' algorithms to the library.
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(m_engine() % n); }
    // Works for plain arrays, vectors and Json arrays alike. It returns a reference into the
    // container, so that must outlive the use and must not be empty: index 0 would then not exist.
    template <class C>
    const auto& Pick(const C& c) {
        return c[Below(std::size(c))];
    }

private:
    // The fixture is built anew for each test, so each starts the sequence from the beginning and
    // its cases do not depend on which tests ran before. An added or removed draw shifts all later
    // cases of that test.
    std::mt19937 m_engine{20240611u};
};

// Every "object:<uid>" and "component:<uid>/<Type>" in a dump names an object (and a component
// of that type) that is in the same dump.
void ExpectReferencesInsideTheDump(const Json& dump, const std::string& what) {
    // Filled completely before any reference is looked at, because a reference may name an object
    // that comes later in the dump.
    std::map<std::string, std::set<std::string>> typesByUid;
    for (const Json& o : dump["objects"]) {
        // The uid is a number in the dump but text inside a reference, so it is stored as text.
        // The lookup creates an entry even for an object without components, which "object:"
        // references still need to find.
        auto& types = typesByUid[std::to_string(o["uid"].get<uint64_t>())];
        for (const Json& c : o["components"]) types.insert(c["type"].get<std::string>());
    }
    // A std::function, so that the lambda can call itself for nested arrays and objects.
    std::function<void(const Json&)> visit = [&](const Json& value) {
        if (value.is_array()) {
            for (const Json& e : value) visit(e);
        } else if (value.is_object()) {
            // Mutation can put any text of the level into c_Label, even "object:base", and that
            // would then be mistaken for a dangling reference.
            for (const auto& [key, e] : value.items())
                if (key != "c_Label") visit(e);  // free text, not a reference
        } else if (value.is_string()) {
            const std::string s = value.get<std::string>();
            if (s.rfind("object:", 0) == 0) {
                // The prefix "object:" is 7 characters long, and the rest is the uid.
                EXPECT_TRUE(typesByUid.count(s.substr(7))) << what << ": " << s;
            } else if (s.rfind("component:", 0) == 0) {
                const auto slash = s.find('/');
                // ASSERT returns from this one call of the lambda, which keeps npos out of the
                // arithmetic below; the other values are still visited.
                ASSERT_NE(slash, std::string::npos) << what << ": " << s;
                // For "component:12/DataProbe" the slash is at 12, so the uid is the 2 characters
                // from position 10 and the type starts at 13.
                const auto it = typesByUid.find(s.substr(10, slash - 10));
                EXPECT_TRUE(it != typesByUid.end() && it->second.count(s.substr(slash + 1))) << what << ": " << s;
            }
        }
    };
    for (const Json& o : dump["objects"])
        for (const Json& c : o["components"]) visit(c["fields"]);
}

// Shared ground for the level tests. They copy the base level, change the copy with MutateTree or
// MutateText and hand the text to Check, which judges it and counts it as loaded or refused. The
// counts tell at the end whether a run reached the paths it was meant to.
class LevelFuzz : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.Path().empty());
        // The base level names this file, so it has to exist before anything is loaded. Its three
        // bytes are no image, yet the base level is expected to load with them.
        testing::WriteBytes(dir / "icon.png", "png");
        base = Json::parse(kBaseLevel);
        // Must run before the first mutation, which picks from the list and needs it to be
        // non-empty.
        CollectStrings(base);
    }

    // The texts of the base level (names, tags and references), for same-kind replacements.
    void CollectStrings(const Json& node) {
        // Iterating over an object gives its values, so keys are not collected. Repeated texts are
        // kept as often as they occur and are picked that much more often.
        if (node.is_string()) strings.push_back(node);
        if (node.is_structured())
            for (const Json& child : node) CollectStrings(child);
    }

    // Loads one variant; a level that loads runs three frames and dumps.
    void Check(const std::string& text, const std::string& what) {
        auto result = LoadLevelText(text, "fuzz.json", dir.Path());
        if (!result.level) {
            ++refused;
            ASSERT_FALSE(result.errors.empty()) << what;
            for (const auto& e : result.errors) ASSERT_EQ(e.rfind("fuzz.json: ", 0), 0u) << what << "\n" << e;
            return;
        }
        ++loaded;
        ASSERT_TRUE(result.errors.empty()) << what;
        auto engine = testing::StartEngine(std::move(result));
        // The frames run before the dump, so the references are checked in the scene as the
        // running level has left it, not just as it was loaded.
        for (int frame = 0; frame < 3; ++frame) engine->RunFrame(kFrame);
        const Json dump = DumpScene(engine->CurrentScene(), 2);
        // The JSON library throws when it writes a string that is not valid UTF-8, so this also
        // catches text damaged on its way through the engine.
        ASSERT_NO_THROW((void)dump.dump()) << what;
        ExpectReferencesInsideTheDump(dump, what);
    }

    // A node of the document other than its root, found by stepping down from the root into
    // random children and stopping at each level with a chance of one in four.
    Json::json_pointer RandomNode(const Json& doc) {
        Json::json_pointer at;
        const Json* node = &doc;
        for (;;) {
            const bool descend = (node->is_object() || node->is_array()) && !node->empty();
            // The test for an empty path forces at least one step. In the base level, with 6
            // top-level entries, "format" is chosen about 1 time in 6, since a plain value ends
            // the walk, but "objects" itself about 1 in 24.
            if (!descend || (!at.empty() && dice.Below(4) == 0)) return at;
            const size_t i = dice.Below(node->size());
            if (node->is_object()) {
                auto it = node->begin();
                // Object iterators cannot jump, so the walk to the chosen entry goes step by step.
                std::advance(it, static_cast<long>(i));
                at /= it.key();
                node = &it.value();
            } else {
                at /= i;
                node = &(*node)[i];
            }
        }
    }

    // Wraps an empty array depth times, which gives depth + 1 levels: 131 for an argument of 130,
    // over the cap of 128 wherever it is placed, and 41 for 40, which fits at any node of the base
    // level.
    static Json Nest(size_t depth) {
        Json j = Json::array();
        for (size_t i = 0; i < depth; ++i) j = Json::array({std::move(j)});
        return j;
    }

    // One change to the document's structure: a value of another type, a swap, a removal, a copy
    // or a renamed key.
    void MutateTree(Json& doc) {
        // Holds numbers past the integer and float ranges, references that are good, dangling or
        // malformed, and arrays of awkward content. The numbers in [0, 0, 1e38, 1e38] each fit a
        // float, but their squares do not. The é takes two bytes in UTF-8, so a cut at a byte
        // count could split one and leave text that dump() rejects.
        static const Json kValues = Json::parse(R"([
            0, -1, 1.5, 1e39, 2147483648, 18446744073709551615, -9223372036854775808, 4294967296,
            "", "x", "Fast", "object:base", "object:x", "object:body", "object:gun", "object:nope", "object:",
            "component:base/DataProbe", "component:gun/DataProbe", "component:x/DataProbeMarker",
            "component:base/DataProbeEntry", "component:base", "component:/DataProbe", "template:unit",
            "template:bolt", "template:nope", "sprite:icon", "probe:alpha", "item:alpha", null, true, false,
            [], {}, [1, 2, 3], [0, 0, 0, 0], [0, 0, 1e38, 1e38], {"type": "DataProbe"}, {"type": "DataProbeEntry"},
            {"type": "DataProbe", "c_Spawn": "template:unit", "c_SpawnOnStart": true}, {"children": [{}]},
            "ééééééééééééééééééééééééééééééééééééééééé"])");
        static const char* const kKeys[] = {"c_Target", "c_Count", "id", "children", "components", "type",
                                            "enabled", "m_seen", "format", "rotation", "c_Slot", "layer",
                                            "c_Spawn", "c_SpawnOnStart", "name", "rect", "probes"};
        const Json::json_pointer at = RandomNode(doc);
        if (at.empty()) return;  // an empty document has nothing to change
        // Cases 0 to 5 have one chance in eight each. The default takes the remaining two, so a
        // quarter of the changes keep the value's kind.
        switch (dice.Below(8)) {
            case 0: doc[at] = dice.Pick(kValues); break;
            case 1: doc[at] = Nest(dice.Below(2) ? 40 : 130); break;
            case 2: {  // swap with a node that is neither inside it nor around it
                const Json::json_pointer other = RandomNode(doc);
                // The added slash makes the prefix test respect whole path steps: "/objects/1" is
                // a prefix of "/objects/10", but "/objects/1/" is not one of "/objects/10/". Equal
                // paths match as well and lead to no change.
                const std::string a = at.to_string() + "/", b = other.to_string() + "/";
                if (other.empty() || a.rfind(b, 0) == 0 || b.rfind(a, 0) == 0) break;
                Json copy = doc[at];
                doc[at] = doc[other];
                doc[other] = std::move(copy);
                break;
            }
            case 3: {  // remove
                // For a top-level entry the parent pointer is empty and gives the document itself.
                // The last step of the path is text, so an array needs it turned into an index.
                Json& parent = doc[at.parent_pointer()];
                if (parent.is_object()) parent.erase(at.back());
                else parent.erase(std::stoul(at.back()));
                break;
            }
            case 4: {  // copy into its parent: a duplicated element, or a second key
                // Copied first, because inserting into the parent can move its elements and leave
                // a reference to the original dangling.
                Json copy = doc[at];
                Json& parent = doc[at.parent_pointer()];
                if (parent.is_array()) parent.insert(parent.begin() + static_cast<long>(std::stoul(at.back())), copy);
                else parent[dice.Pick(kKeys)] = std::move(copy);
                break;
            }
            case 5: {  // rename a key
                Json& parent = doc[at.parent_pointer()];
                // Array elements have no key to rename, so the document stays as it is.
                if (!parent.is_object()) break;
                // The value is taken out before its key is erased, since erasing destroys it. If
                // the new key is already in use, its old value is overwritten; if it is the same
                // key, the value simply returns.
                Json moved = std::move(parent[at.back()]);
                parent.erase(at.back());
                parent[dice.Pick(kKeys)] = std::move(moved);
                break;
            }
            default: {  // a value of the same kind, which more often still loads
                static const Json kNumbers = Json::parse("[0, 1, -1, 0.5, 2, 31, 255, 1000000, -0.25]");
                Json& node = doc[at];
                // Null, arrays and objects match none of these branches and are left alone.
                if (node.is_boolean()) node = !node.get<bool>();
                else if (node.is_number()) node = dice.Pick(kNumbers);
                else if (node.is_string()) node = dice.Pick(strings);
                break;
            }
        }
    }

    // One change to the bytes: a flipped bit, a JSON-ish character, a span dropped or doubled,
    // or a run of brackets.
    void MutateText(std::string& text) {
        static const char kChars[] = "{}[]\":,0123456789-+.eE tfnul\\/x\n";
        const size_t i = dice.Below(text.size());
        switch (dice.Below(5)) {
            case 0: text[i] = static_cast<char>(text[i] ^ (1 << dice.Below(8))); break;
            // The size of the array includes the terminating zero, which the - 1 keeps out of the
            // choice.
            case 1: text[i] = kChars[dice.Below(sizeof kChars - 1)]; break;
            // Removes 1 to 16 bytes; near the end, erase takes just what is left.
            case 2: text.erase(i, 1 + dice.Below(16)); break;
            case 3: text.insert(dice.Below(text.size()), text.substr(i, 1 + dice.Below(32))); break;
            // Outside a string, 200 opening square brackets pass the cap of 128 anywhere, while
            // 127 pass it only from two levels down: 2 + 127 = 129. A run of braces is already
            // broken syntax at the second one, as an object must continue with a key or its end.
            default: text.insert(i, std::string(dice.Below(2) ? 127 : 200, dice.Below(2) ? '[' : '{')); break;
        }
    }

    testing::TempDir dir;
    Json base;
    std::vector<Json> strings;
    Dice dice;
    int loaded = 0, refused = 0;
};

TEST_F(LevelFuzz, TheBaseLevelLoadsAndRuns) {
    Check(kBaseLevel, "the base level");
    EXPECT_EQ(loaded, 1) << "a fuzz base that does not load tests only the error paths";
}

TEST_F(LevelFuzz, EveryTruncationIsRefusedCleanly) {
    const std::string text = base.dump(1);
    // Starts with the empty text and stays below the full length. The last character is the brace
    // that closes the file, so each of these prefixes is incomplete and none may load.
    for (size_t length = 0; length < text.size(); length += 3) {
        Check(text.substr(0, length), "truncated at " + std::to_string(length));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(loaded, 0);
}

TEST_F(LevelFuzz, MutatedBytesLoadOrAreRefusedCleanly) {
    const std::string text = base.dump(2);
    for (int n = 0; n < 1500; ++n) {
        // A fresh copy per case, so changes do not pile up beyond the one to three made here, and
        // the message given to Check holds the whole text needed to repeat a failure.
        std::string variant = text;
        for (size_t k = 1 + dice.Below(3); k > 0; --k) MutateText(variant);
        Check(variant, "byte mutation " + std::to_string(n) + ":\n" + variant);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(refused, 0);
}

TEST_F(LevelFuzz, MutatedStructureLoadsOrIsRefusedCleanly) {
    for (int n = 0; n < 1500; ++n) {
        Json doc = base;
        for (size_t k = 1 + dice.Below(3); k > 0; --k) MutateTree(doc);
        // An indent of -1 writes everything on one line and 1 spreads it over many, so both
        // layouts are read.
        const std::string variant = doc.dump(dice.Below(2) ? -1 : 1);
        Check(variant, "structure mutation " + std::to_string(n) + ":\n" + variant);
        if (HasFatalFailure()) return;
    }
    // Both ways must be taken for the run to mean something.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// --- Input scripts -------------------------------------------------------------------------

const char* const kBaseScript =
    "# fuzz\n"
    "0 down 540 960\n"
    "1 move 541.5 955\n"
    "3 move 600 -20   # below the screen\n"
    "4 up 600 0\r\n"
    "\n"
    "10 down 1 1\n"
    "10 up 2 2\n"
    "7 move 1080 1920\n";

// Plays whatever events the parser returns, even beside errors, so the promises about order,
// finite positions and pointer range are checked for refused scripts too.
TEST(InputScriptFuzz, MutatedScriptsParseOrNameTheirLine) {
    Dice dice;
    static const char kChars[] = " \t\r\n#0123456789-+.eEinfadownmoveup";
    // Replacement words at the edges of number reading: signs, values too large or too small for a
    // float, non-finite names, a hexadecimal form, a comment sign and nothing at all.
    static const char* const kWords[] = {"-1", "+1", "1e40", "inf", "nan", "99999999999999999999", "down",
                                         "move", "up", "tap", "#", "0x10", "1.5", "", "\r", "-0", "1e-50"};
    int parsed = 0, refused = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text = kBaseScript;
        for (size_t k = 1 + dice.Below(3); k > 0; --k) {
            const size_t i = dice.Below(text.size());
            switch (dice.Below(5)) {
                case 0: text[i] = static_cast<char>(text[i] ^ (1 << dice.Below(8))); break;
                case 1: text[i] = kChars[dice.Below(sizeof kChars - 1)]; break;
                case 2: text.erase(i, 1 + dice.Below(12)); break;
                case 3: text.insert(dice.Below(text.size()), text.substr(i, 1 + dice.Below(24))); break;
                default: {  // a word replaced
                    // With no separator before i the search gives npos, and adding 1 wraps it to
                    // 0, the start of the text. In "0 down 540" with i at 3, start is 2 and end is
                    // 6, so "down" is replaced. If i is on a separator, end is before start, the
                    // length becomes 0 and the word is inserted after it.
                    const size_t start = text.find_last_of(" \n", i) + 1;
                    const size_t end = std::min(text.find_first_of(" \n", i), text.size());
                    text.replace(start, end > start ? end - start : 0, dice.Pick(kWords));
                    break;
                }
            }
        }
        const std::string what = "script mutation " + std::to_string(n) + ":\n" + text;
        // One more than the newlines, so that a last line without one is counted.
        const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        const auto r = ParseInputScript(text, "script.txt");
        (r.errors.empty() ? parsed : refused)++;
        for (const auto& e : r.errors) {
            ASSERT_EQ(e.rfind("script.txt:", 0), 0u) << what << "\n" << e;
            // "script.txt:" is 11 characters long; stoul reads the digits after it and stops at
            // the first character that is not one.
            const size_t line = std::stoul(e.substr(11));
            ASSERT_TRUE(line >= 1 && line <= lines) << what << "\n" << e;
        }
        Input input;
        InputScriptPlayer player(r.events);
        for (size_t i = 0; i < r.events.size(); ++i) {
            const InputEvent& e = r.events[i];
            ASSERT_GE(e.frame, 0) << what;
            if (i > 0) {
                // The base script puts frame 7 after frame 10, so the order of the lines is not
                // enough to satisfy this: events must come back sorted by frame.
                ASSERT_LE(r.events[i - 1].frame, e.frame) << what;
            }
            ASSERT_TRUE(std::isfinite(e.position.x) && std::isfinite(e.position.y)) << what;
            player.ApplyFrame(e.frame, input);
            const Vec2 p = input.PointerPosition();
            // The base script moves to y = -20, below the screen. The event may keep that value,
            // but the pointer has to stay within 1080 by 1920.
            ASSERT_TRUE(p.x >= 0 && p.x <= 1080 && p.y >= 0 && p.y <= 1920) << what;
        }
    }
    EXPECT_GT(parsed, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace gb
