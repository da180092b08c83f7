// Markup kept whole: attributes and children owned by their node and freed
// once, also for deep trees.
#include <gtest/gtest.h>

#include "common/text/KrString.h"
#include "common/context/KrHeap.h"
#include "common/KrTestHeap.h"
#include "xml_parser/KrXmlNode.h"

namespace {

// Builds small and very deep trees of nodes and attributes and destroys them through their root
// alone. What is added to a node belongs to it from then on, so the tests never free a child, an
// attribute or a name themselves.
class KrXmlNodeTest : public KrTestHeap {};

KrXmlNode* named(const char* name) {
  KrXmlNode* n = KrXmlNode::create();
  // The node takes over this string; destroying the node has to free it.
  n->name = new KrString(name);
  return n;
}

TEST_F(KrXmlNodeTest, AttributesStartEmptyOrNamed) {
  KrXmlAttr* empty = KrXmlAttr::create();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->kind, 10);
  EXPECT_EQ(empty->name, nullptr);
  KrXmlAttr* named = KrXmlAttr::create(KrString("val"));
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->kind, 0);
  ASSERT_NE(named->name, nullptr);
  EXPECT_EQ(KrString::compare(*named->name, KrString("val")), 0);
  KrXmlNode* node = KrXmlNode::create();
  // A null attribute is refused and not counted, hence the size of 2 further down.
  EXPECT_FALSE(node->addAttribute(nullptr));
  EXPECT_TRUE(node->addAttribute(empty));
  EXPECT_TRUE(node->addAttribute(named));
  EXPECT_EQ(node->attrs->size(), 2u);
  KrXmlNode::destroy(node);  // the heap check sees every record freed
}

TEST_F(KrXmlNodeTest, ThreeLevelsAndADeepChainAreFreedOnce) {
  KrXmlNode* root = named("root");
  for (int i = 0; i < 3; ++i) {
    KrXmlNode* child = named("child");
    child->addAttribute(KrXmlAttr::create(KrString("a")));
    KrXmlNode* grandchild = named("leaf");
    grandchild->addAttribute(KrXmlAttr::create(KrString("b")));
    // The leaf is attached before its parent joins the root, so ownership is handed up one level
    // at a time.
    ASSERT_TRUE(child->addChild(grandchild));
    ASSERT_TRUE(root->addChild(child));
  }
  EXPECT_EQ(root->children->size(), 3u);
  KrXmlNode::destroy(root);

  // 100,000 levels: no recursion in the destruction.
  KrXmlNode* top = KrXmlNode::create();
  KrXmlNode* at = top;
  for (int i = 0; i < 100000; ++i) {
    KrXmlNode* next = KrXmlNode::create();
    ASSERT_TRUE(at->addChild(next));
    // Moves down to the new node, so the tree becomes a single chain held by top.
    at = next;
  }
  KrXmlNode::destroy(top);
}

}  // namespace
