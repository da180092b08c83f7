// Deep copies of equation trees: a copied word-processor frame gets an
// equation of its own.
#include <new>

#include "equation/MathTree.h"

namespace {

// The copy's fields are the source's; links to other nodes are cleared.
template <class T>
MathNode* plainCopy(const T& source) {
  T* copy = nullptr;
  try {
    // Two kinds of refusal are handled: nothrow answers null when the node itself gets no memory,
    // while a member's copy constructor may still throw and is caught below.
    copy = new (std::nothrow) T(source);
  } catch (const std::bad_alloc&) {
    return nullptr;  // a vector or string copy was refused
  }
  if (copy == nullptr) return nullptr;
  copy->m_pParent = nullptr;
  // The copy constructor duplicated the pointers, so until this the copy lists the source's own
  // children. MathCloneSubtree fills the list with clones.
  copy->m_children.clear();
  return copy;
}

// A copy of an owned node, its parent set to the copy's owner: false when
// the heap refused.
bool copyOwned(const MathNode* source, MathNode* owner, MathNode** slot) {
  *slot = nullptr;
  // An absent node is a success with a null slot. It is tested here because MathCloneSubtree
  // answers null both for a null node and for a refused allocation.
  if (source == nullptr) return true;
  *slot = MathCloneSubtree(source);
  if (*slot == nullptr) return false;
  (*slot)->m_pParent = owner;
  return true;
}

}  // namespace

MathNode* MathNode::copySelf() const {
  MathNode* copy = nullptr;
  try {
    copy = new (std::nothrow) MathNode(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (copy == nullptr) return nullptr;
  copy->m_pParent = nullptr;
  copy->m_children.clear();
  return copy;
}
// Each type copies itself so that the clone keeps its real type and fields; the MathNode form
// would produce a bare MathNode. A type that owns nodes outside m_children must also clear those
// pointers and clone them in copyOwnedTo, as MathSubSup does.
MathNode* MathTextRun::copySelf() const { return plainCopy(*this); }
MathNode* MathFraction::copySelf() const { return plainCopy(*this); }
MathNode* MathRadical::copySelf() const { return plainCopy(*this); }
MathNode* MathLimit::copySelf() const { return plainCopy(*this); }
MathNode* MathEquation::copySelf() const { return plainCopy(*this); }
MathNode* MathMatrix::copySelf() const { return plainCopy(*this); }
MathNode* MathMatrixRow::copySelf() const { return plainCopy(*this); }
MathNode* MathEqArray::copySelf() const { return plainCopy(*this); }
MathNode* MathAccent::copySelf() const { return plainCopy(*this); }
MathNode* MathBar::copySelf() const { return plainCopy(*this); }
MathNode* MathGroupChr::copySelf() const { return plainCopy(*this); }
MathNode* MathBox::copySelf() const { return plainCopy(*this); }
MathNode* MathBorderBox::copySelf() const { return plainCopy(*this); }
MathNode* MathPhantom::copySelf() const { return plainCopy(*this); }

MathNode* MathSubSup::copySelf() const {
  MathNode* c = plainCopy(*this);
  // Cleared at once because copyOwnedTo can stop after its first copy fails. The second pointer
  // would then still name the source's node when the partial copy goes to MathDeleteSubtree.
  if (c != nullptr) static_cast<MathSubSup*>(c)->m_pSup = static_cast<MathSubSup*>(c)->m_pSub = nullptr;
  return c;
}
bool MathSubSup::copyOwnedTo(MathNode* copy) const {
  // The cast relies on copy coming from this node's own copySelf.
  auto* c = static_cast<MathSubSup*>(copy);
  return copyOwned(m_pSup, c, &c->m_pSup) && copyOwned(m_pSub, c, &c->m_pSub);
}

MathNode* MathNary::copySelf() const {
  MathNode* c = plainCopy(*this);
  if (c != nullptr) static_cast<MathNary*>(c)->m_pUpper = static_cast<MathNary*>(c)->m_pLower = nullptr;
  return c;
}
bool MathNary::copyOwnedTo(MathNode* copy) const {
  auto* c = static_cast<MathNary*>(copy);
  return copyOwned(m_pUpper, c, &c->m_pUpper) && copyOwned(m_pLower, c, &c->m_pLower);
}

MathNode* MathDelimiter::copySelf() const {
  MathNode* c = plainCopy(*this);
  if (c != nullptr) static_cast<MathDelimiter*>(c)->m_pBegin = static_cast<MathDelimiter*>(c)->m_pEnd = nullptr;
  return c;
}
bool MathDelimiter::copyOwnedTo(MathNode* copy) const {
  auto* c = static_cast<MathDelimiter*>(copy);
  // copyOwned writes through a MathNode pointer, while the fields are MathTextRun pointers, hence
  // the locals. The casts back hold because MathTextRun::copySelf makes a MathTextRun.
  MathNode* begin = nullptr;
  MathNode* end = nullptr;
  const bool ok = copyOwned(m_pBegin, c, &begin) && copyOwned(m_pEnd, c, &end);
  // Stored even on failure, so a begin that was cloned before end failed stays reachable from the
  // copy for deletion.
  c->m_pBegin = static_cast<MathTextRun*>(begin);
  c->m_pEnd = static_cast<MathTextRun*>(end);
  return ok;
}

// Nesting is bounded by the readers, so the copy recurses like measuring.
MathNode* MathCloneSubtree(const MathNode* node) {
  if (node == nullptr) return nullptr;
  MathNode* copy = node->copySelf();
  if (copy == nullptr) return nullptr;
  bool ok = node->copyOwnedTo(copy);
  try {
    // Reserving before any child is cloned means a finished clone cannot be lost to a failing
    // push_back.
    copy->m_children.reserve(node->m_children.size());
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  for (size_t i = 0; ok && i < node->m_children.size(); ++i) {
    MathNode* c = MathCloneSubtree(node->m_children[i]);
    // A failed clone has already deleted its own partial subtree, so just the children attached so
    // far remain to be cleaned up. Null entries among the source's children would also count as
    // failure.
    if (c == nullptr) {
      ok = false;
      break;
    }
    c->m_pParent = copy;
    copy->m_children.push_back(c);  // reserved: cannot throw
  }
  if (!ok) {
    MathDeleteSubtree(copy);
    return nullptr;
  }
  // The root's parent is still null here; the caller links it into its new tree.
  return copy;
}
