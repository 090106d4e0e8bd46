// Finding a model object's node in a tree controller: depth first, the first
// occurrence winning, by equality rather than identity.

#include "controls/NSTreeController-XQExtensions.h"

#include "CoreFoundation/CFString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

NSString* S(const char* text) { return NSString::stringWithUTF8String(text); }

NSTreeNode* Node(const char* name) { return NSTreeNode::treeNodeWithRepresentedObject(S(name)); }

std::vector<NSUInteger> Path(NSIndexPath* path) {
    std::vector<NSUInteger> out;
    for (NSUInteger i = 0; path && i < path->length(); ++i)
        out.push_back(path->indexAtPosition(i));
    return out;
}

}  // namespace

TEST(TreeControllerLookup, TheFirstEqualObjectDepthFirstIsFound) {
    // projects { src { main.c, util.c }, docs { main.c }, main.c }, notes
    auto* tree = new NSTreeController;
    NSTreeNode* projects = Node("projects");
    NSTreeNode* src = Node("src");
    NSTreeNode* docs = Node("docs");
    src->addChildNode(Node("main.c"));
    src->addChildNode(Node("util.c"));
    docs->addChildNode(Node("main.c"));
    docs->addChildNode(Node("src"));
    projects->addChildNode(src);
    projects->addChildNode(docs);
    projects->addChildNode(Node("main.c"));
    tree->arrangedObjects()->addChildNode(projects);
    tree->arrangedObjects()->addChildNode(Node("notes"));

    struct Case {
        const char* object;
        std::vector<NSUInteger> path;
    } cases[] = {
        {"projects", {0}},
        {"src", {0, 0}},         // the parent's match before its descendants' and a later subtree's
        {"main.c", {0, 0, 0}},   // an earlier sibling's subtree first
        {"util.c", {0, 0, 1}},
        {"docs", {0, 1}},
        {"notes", {1}},
        {"missing", {}},
    };
    for (const Case& c : cases) {
        NSString* equalCopy = S(c.object);  // a new string each time: equal, not identical
        NSIndexPath* found = NSTreeControllerXQExtensions::indexPathOfObject(tree, equalCopy);
        EXPECT_EQ(Path(found), c.path) << c.object;
        EXPECT_EQ(found == nullptr, c.path.empty()) << c.object;
    }
    tree->release();

    auto* empty = new NSTreeController;
    EXPECT_EQ(NSTreeControllerXQExtensions::indexPathOfObject(empty, S("x")), nullptr);
    empty->release();
}
