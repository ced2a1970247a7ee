// Searches for components and objects: on one object, up the parents, down the children, over
// the whole scene in hierarchy order, by path and by tag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "tests/platform/scene/scene_test_support.hpp"

namespace gb::test {
namespace {

using ::testing::ElementsAre;

class MarkerA : public Component {};
// Derives from MarkerA so that each search for MarkerA can also show whether it accepts
// subclasses.
class MarkerASub : public MarkerA {};
class MarkerB : public Component {};
class MarkerC : public Component {};

// Root(A, C) [Player]
//   Mid(B, C) inactive
//     Leaf(A, B) [Enemy]
//   Other(ASub)
// Second(A, A) [Enemy]
class Search : public EmptySceneTest {
public:
    // Creation order sets sibling order, and the order of AddComponent calls sets component order;
    // the expected lists below rely on both.
    void SetUp() override {
        EmptySceneTest::SetUp();
        Scene& s = CurrentScene();
        root = &s.CreateObject("Root");
        mid = &s.CreateObject("Mid", root);
        leaf = &s.CreateObject("Leaf", mid);
        other = &s.CreateObject("Other", root);
        second = &s.CreateObject("Second");
        root->tag = "Player";
        leaf->tag = second->tag = "Enemy";
        root->AddComponent<MarkerA>(), root->AddComponent<MarkerC>();
        mid->AddComponent<MarkerB>(), mid->AddComponent<MarkerC>();
        leaf->AddComponent<MarkerA>(), leaf->AddComponent<MarkerB>();
        other->AddComponent<MarkerASub>();
        second->AddComponent<MarkerA>(), second->AddComponent<MarkerA>();
        // Only Mid is switched off, yet Leaf drops out of the active searches too, because an
        // object counts as active only when its ancestors are.
        mid->SetActive(false);
    }
    // Keeps the order and the duplicates of the search result: an object with two matching
    // components is named twice, as Second is for MarkerA.
    template <class T>
    static std::vector<std::string> Owners(const std::vector<T*>& found) {
        std::vector<std::string> names;
        for (T* c : found) names.push_back(c->Object().name);
        return names;
    }
    // Turns a null result into "none", so a failed search can be compared as text like the others.
    static std::string Owner(const Component* c) { return c ? c->Object().name : "none"; }

    // Plain pointers are enough because no test here destroys an object.
    SceneObject *root, *mid, *leaf, *other, *second;
};

TEST_F(Search, GetComponentTakesTheFirstOfTheTypeOrASubclass) {
    auto all = second->GetComponents<MarkerA>();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(second->GetComponent<MarkerA>(), all[0]);
    EXPECT_NE(all[0], all[1]);
    EXPECT_EQ(second->GetComponent<MarkerB>(), nullptr);
    EXPECT_EQ(other->GetComponent<MarkerA>(), other->Components()[0].get()) << "a subclass answers for its base";
    EXPECT_EQ(other->GetComponent<MarkerASub>(), other->Components()[0].get());
    // Each component is a Component, so asking for the base type gives the first one added, Mid's
    // MarkerB.
    EXPECT_EQ(mid->GetComponent<Component>(), mid->Components()[0].get());
}

// The search takes the fixture as an argument, since the lambdas in the table capture nothing.
struct ParentCase {
    const char* name;
    std::function<const Component*(Search&)> find;
    const char* owner;
};

// The search begins at the object itself and climbs. Leaf has no MarkerC, so Mid's is found before
// Root's. Mid and Leaf are inactive here and are still found, unlike in the downward searches.
TEST_F(Search, GetComponentInParentFindsTheNearest) {
    const ParentCase cases[] = {
        {"OwnObjectFirst", [](Search& fx) { return fx.leaf->GetComponentInParent<MarkerB>(); }, "Leaf"},
        {"NearestAncestor", [](Search& fx) { return fx.leaf->GetComponentInParent<MarkerC>(); }, "Mid"},
        {"SkipsALevel", [](Search& fx) { return fx.other->GetComponentInParent<MarkerC>(); }, "Root"},
        {"NoneAbove", [](Search& fx) { return fx.root->GetComponentInParent<MarkerB>(); }, "none"},
        {"NotFromSiblings", [](Search& fx) { return fx.other->GetComponentInParent<MarkerB>(); }, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(Owner(c.find(*this)), c.owner) << c.name;
}

// Without the flag an inactive object hides its whole subtree: Mid is off, so Leaf's MarkerA is
// missing from the first list. With true, Leaf comes before Other because Mid's subtree is
// finished before the next sibling is visited.
TEST_F(Search, GetComponentsInChildrenWalksDepthFirstAndSkipsInactiveUnlessAsked) {
    EXPECT_THAT(Owners(root->GetComponentsInChildren<MarkerA>()), ElementsAre("Root", "Other"));
    EXPECT_THAT(Owners(root->GetComponentsInChildren<MarkerA>(true)), ElementsAre("Root", "Leaf", "Other"));
    EXPECT_THAT(Owners(root->GetComponentsInChildren<MarkerB>()), ElementsAre());
    EXPECT_THAT(Owners(root->GetComponentsInChildren<MarkerB>(true)), ElementsAre("Mid", "Leaf"));
    EXPECT_EQ(Owner(root->GetComponentInChildren<MarkerB>()), "none");
    EXPECT_EQ(Owner(root->GetComponentInChildren<MarkerB>(true)), "Mid");
    // Mid has no MarkerA of its own, so the search goes on to its child.
    EXPECT_EQ(Owner(mid->GetComponentInChildren<MarkerA>(true)), "Leaf");
}

TEST_F(Search, FindAllCoversActiveObjectsInHierarchyOrder) {
    EXPECT_THAT(Owners(CurrentScene().FindAll<MarkerA>()), ElementsAre("Root", "Other", "Second", "Second"));
    mid->SetActive(true);
    EXPECT_THAT(Owners(CurrentScene().FindAll<MarkerA>()), ElementsAre("Root", "Leaf", "Other", "Second", "Second"));
    // Reordering must show in the next search: Second moves ahead of Root among the roots, and
    // Other moves ahead of Mid, which puts Leaf last.
    second->SetAsFirstSibling();
    other->SetSiblingIndex(0);
    EXPECT_THAT(Owners(CurrentScene().FindAll<MarkerA>()), ElementsAre("Second", "Second", "Root", "Other", "Leaf"));
    // Second, Root and Other have no MarkerB, so Mid is the first in the new order.
    EXPECT_EQ(Owner(CurrentScene().FindFirst<MarkerB>()), "Mid");
}

// The first name must be that of a root, so "Leaf" alone finds nothing, and each further name must
// be a direct child, so "Root/Leaf" fails too. A trailing slash or an empty path matches nothing.
// Inactive objects are found: Mid is off throughout.
TEST_F(Search, FindFollowsAPathFromARoot) {
    const std::pair<const char*, SceneObject*> cases[] = {
        {"Root", root},    {"Root/Mid/Leaf", leaf},  {"Root/Other", other},  {"Second", second},
        {"Leaf", nullptr}, {"Root/Leaf", nullptr},   {"Root/Nope", nullptr}, {"Root/Mid/Leaf/", nullptr},
        {"", nullptr},     {"Second/Root", nullptr},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(CurrentScene().Find(path), expected) << '"' << path << '"';
}

TEST_F(Search, FindWithTagSkipsInactiveObjects) {
    // Leaf has the same tag and comes earlier, but it is inactive through Mid, so Second answers
    // until Mid is switched on.
    EXPECT_EQ(CurrentScene().FindWithTag("Enemy"), second);
    EXPECT_EQ(CurrentScene().FindWithTag("Player"), root);
    EXPECT_EQ(CurrentScene().FindWithTag("Nobody"), nullptr);
    mid->SetActive(true);
    EXPECT_EQ(CurrentScene().FindWithTag("Enemy"), leaf) << "the first in hierarchy order";
}

}  // namespace
}  // namespace gb::test
