// Frame rings and object rings: closed by a sentinel that navigation never
// returns, ordered insertion, lookup by id, moving frames between rings.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

using KwpFrameRingTest = KwpModelTest;

// Made with plain new, so the frame needs an owner: the tests insert it into a list or, once it is
// unlinked, delete it by hand. Without a key argument it carries kKwpOrderAppend.
KwpFrame* frameWith(int32_t id, int32_t key = kKwpOrderAppend) {
  KwpFrame* f = new KwpFrame();
  f->m_nId = id;
  f->m_nOrderKey = key;
  return f;
}

// Ids walking forward, checked against the walk backward.
std::vector<int32_t> idsOf(const KwpFrameList& list) {
  std::vector<int32_t> fwd, back;
  // next() has to answer null after the last frame. Were it to hand out the sentinel, the walk
  // would run on round the ring; the head() check in the loop reports that.
  for (KwpFrame* f = list.first(); f != nullptr; f = list.next(f)) {
    EXPECT_NE(f, list.head());
    EXPECT_EQ(f->m_pOwner, &list);
    fwd.push_back(f->m_nId);
  }
  // Each id goes in at the front, so a backward walk 3, 2, 1 builds 1, 2, 3 and compares directly.
  // A link that is right in one direction and wrong in the other shows up as unequal vectors.
  for (KwpFrame* f = list.last(); f != nullptr; f = list.prev(f))
    back.insert(back.begin(), f->m_nId);
  EXPECT_EQ(fwd, back);
  EXPECT_EQ(list.getCount(), static_cast<int32_t>(fwd.size()));
  return fwd;
}

TEST_F(KwpFrameRingTest, EmptyListAnswersNothing) {
  KwpFrameList list;
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  EXPECT_EQ(list.next(nullptr), nullptr);
  EXPECT_EQ(list.prev(nullptr), nullptr);
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.findById(0), nullptr);
  EXPECT_TRUE(list.isBlank());
  EXPECT_EQ(list.getMaxStamp(-1), 0);
  // The sentinel comes with the first frame; until then everything of an
  // empty list works without one.
  EXPECT_EQ(list.head(), nullptr);
  list.clear();
  list.setPage(nullptr, nullptr, 0);
  KwpFrameList other;
  // Moving an empty list must not create a sentinel on either side; the head() check below relies
  // on it for list.
  other.takeAll(&list);
  list.takeAll(&other);
  EXPECT_EQ(list.head(), nullptr);
  list.prepend(frameWith(7));
  ASSERT_NE(list.head(), nullptr);
  EXPECT_EQ(list.head()->m_pOwner, &list);
  EXPECT_EQ(idsOf(list), (std::vector<int32_t>{7}));
  // other has held no frame so far, so takeAll() has to cope with a target that starts without a
  // sentinel.
  other.takeAll(&list);
  EXPECT_EQ(idsOf(list), (std::vector<int32_t>{}));
  EXPECT_EQ(idsOf(other), (std::vector<int32_t>{7}));
}

TEST_F(KwpFrameRingTest, InsertByOrderIsStableAndEndsNeverReachTheSentinel) {
  KwpFrameList list;
  // Frame 1 has key 5, frame 2 with key 3 goes before it, frame 3 with an equal 5 lands behind
  // frame 1, and frame 4 with 9 goes last: 2, 1, 3, 4.
  const int32_t keys[] = {5, 3, 5, 9};
  for (int i = 0; i < 4; ++i) {
    KwpFrame* f = frameWith(i + 1);
    list.insertByOrder(f, keys[i]);
    EXPECT_EQ(f->m_nOrderKey, keys[i]);
  }
  EXPECT_EQ(idsOf(list), (std::vector<int32_t>{2, 1, 3, 4}));
  EXPECT_EQ(list.next(list.last()), nullptr);
  EXPECT_EQ(list.prev(list.first()), nullptr);

  // By its own key 1 this frame would sort to the front; the argument kKwpOrderAppend puts it last
  // regardless.
  KwpFrame* appended = frameWith(5, 1);
  list.insertByOrder(appended, kKwpOrderAppend);
  EXPECT_EQ(list.last(), appended);
  EXPECT_EQ(appended->m_nOrderKey, 1) << "append keeps the frame's own key";

  // A null neighbour means an end of the ring: after null is the back, before null is the front.
  // From 2, 1, 3, 4, 5 the calls put 6 at the back, 7 in front, 8 before 5, 9 after 7, and 10
  // ahead of them all.
  list.insertAfter(nullptr, frameWith(6));
  list.insertBefore(nullptr, frameWith(7));
  list.insertBefore(appended, frameWith(8));
  list.insertAfter(list.first(), frameWith(9));
  list.prepend(frameWith(10));
  EXPECT_EQ(idsOf(list), (std::vector<int32_t>{10, 7, 9, 2, 1, 3, 4, 8, 5, 6}));

  // remove() leaves nothing for the caller to delete, while unlink() hands the frame back, so
  // seven is deleted by hand.
  list.remove(appended);
  KwpFrame* seven = list.next(list.first());
  list.unlink(seven);
  delete seven;
  EXPECT_EQ(idsOf(list), (std::vector<int32_t>{10, 9, 2, 1, 3, 4, 8, 6}));
  list.clear();
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.first(), nullptr);
}

TEST_F(KwpFrameRingTest, FindByIdSearchesFromTheHalfOfTheCounter) {
  // Two frames share each id: the direction decides which one is found.
  KwpFrameList list;
  KwpFrame* fwd5 = frameWith(5);
  KwpFrame* fwd6 = frameWith(6);
  list.insertByOrder(fwd5, kKwpOrderAppend);
  list.insertByOrder(fwd6, kKwpOrderAppend);
  KwpFrame* back5 = frameWith(5);
  KwpFrame* back6 = frameWith(6);
  list.insertByOrder(back5, kKwpOrderAppend);
  list.insertByOrder(back6, kKwpOrderAppend);
  // Half of 10 and of 11 is 5 in whole numbers. Id 5 is not above it and is searched from the
  // front, which finds fwd5; id 6 is above it and is searched from the back, which finds back6.
  for (int32_t counter : {10, 11}) {
    doc()->m_nLastFrameId = counter;
    EXPECT_EQ(list.findById(5), fwd5) << counter;
    EXPECT_EQ(list.findById(6), back6) << counter;
  }
  // Ids compare by their low 16 bits with the whole argument.
  list.insertByOrder(frameWith(65536 + 7), kKwpOrderAppend);
  // The low 16 bits of 65543 are 7, and 7 does not equal the argument 65543, so the very id the
  // frame was given finds nothing.
  EXPECT_EQ(list.findById(65536 + 7), nullptr);
  EXPECT_NE(list.findById(7), nullptr);
}

TEST_F(KwpFrameRingTest, FindByIdEntersGroups) {
  KwpFrameList list;
  KwpFrame* group = makeFrame(kKwpFrameGroup);
  group->m_nId = 1;
  KwpFrame* inner = makeFrame(kKwpFrameGroup2);
  inner->m_nId = 2;
  KwpFrame* member = frameWith(3);
  inner->memberList()->insertByOrder(member, kKwpOrderAppend);
  group->memberList()->insertByOrder(inner, kKwpOrderAppend);
  list.insertByOrder(group, kKwpOrderAppend);
  doc()->m_nLastFrameId = 3;
  EXPECT_EQ(list.findById(3), member);
  EXPECT_EQ(list.findById(2), inner);
  // The argument is a kind, not an id: the frame with id 3 does not count. The text box added next
  // does, although it sits two groups deep.
  EXPECT_TRUE(list.containsKind(3) == false);
  inner->memberList()->insertByOrder(makeFrame(kKwpFrameTextBox), kKwpOrderAppend);
  EXPECT_TRUE(list.containsKind(3));
  EXPECT_FALSE(list.containsKind(4));
}

TEST_F(KwpFrameRingTest, TakeAllMovesInOrderAndUpdatesOwners) {
  KwpFrameList from, to;
  to.insertByOrder(frameWith(1), kKwpOrderAppend);
  for (int32_t id = 2; id <= 4; ++id) from.insertByOrder(frameWith(id), kKwpOrderAppend);
  // 2, 3 and 4 join behind the 1 already there, and idsOf() checks that m_pOwner names the new
  // list. The null source changes nothing.
  to.takeAll(&from);
  to.takeAll(nullptr);
  EXPECT_EQ(idsOf(to), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(from.getCount(), 0);
  EXPECT_EQ(from.first(), nullptr);
}

TEST_F(KwpFrameRingTest, MaxStampSkipsHiddenFrames) {
  KwpFrameList list;
  KwpFrame* a = frameWith(1);
  a->m_nStamp = 4;
  KwpFrame* hidden = frameWith(2);
  hidden->m_nStamp = 9;
  hidden->m_nFlags2 |= 0x08;
  list.insertByOrder(a, kKwpOrderAppend);
  list.insertByOrder(hidden, kKwpOrderAppend);
  // Bit 0x08 of m_nFlags2 keeps the larger stamp 9 out, so the 4 of the other frame is the
  // maximum.
  EXPECT_EQ(list.getMaxStamp(-1), 4);
  EXPECT_EQ(list.getMaxStamp(3), 0);  // on no page
}

TEST_F(KwpFrameRingTest, ObjRingIsASetOfBorrowedFrames) {
  KwpFrameList owner;
  KwpFrame* a = frameWith(1);
  KwpFrame* b = frameWith(2);
  KwpFrame* c = frameWith(3);
  for (KwpFrame* f : {a, b, c}) owner.insertByOrder(f, kKwpOrderAppend);

  auto items = [](const KwpObjRing& r) {
    std::vector<int32_t> ids;
    for (KwpObjNode* n = r.firstNode(); n != nullptr; n = r.nextNode(n))
      ids.push_back(n->item->m_nId);
    std::vector<int32_t> back;
    for (KwpObjNode* n = r.lastNode(); n != nullptr; n = r.prevNode(n))
      back.insert(back.begin(), n->item->m_nId);
    EXPECT_EQ(ids, back);
    return ids;
  };

  KwpObjRing* ab = new KwpObjRing();
  EXPECT_EQ(ab->getCount(), 0);
  EXPECT_EQ(ab->firstItem(), nullptr);
  EXPECT_EQ(ab->append(nullptr), nullptr);
  ab->append(a);
  ab->append(b);
  KwpObjRing bc;
  bc.append(b);
  bc.append(c);
  // merge() skips b, which both rings hold, so 1, 2 and 2, 3 give 1, 2, 3. appendAll() further
  // down does not look for duplicates.
  ab->merge(&bc);
  EXPECT_EQ(items(*ab), (std::vector<int32_t>{1, 2, 3}));
  KwpObjRing justB;
  justB.append(b);
  ab->removeAll(&justB);
  EXPECT_EQ(items(*ab), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(ab->remove(b), 0);
  EXPECT_EQ(items(*ab), (std::vector<int32_t>{1, 3}));
  ab->appendAll(ab);  // counted first: doubles once
  EXPECT_EQ(items(*ab), (std::vector<int32_t>{1, 3, 1, 3}));
  ab->prepend(c);
  EXPECT_EQ(ab->firstItem(), c);
  KwpObjRing copy;
  copy.assign(ab);
  EXPECT_EQ(copy.getCount(), 5);
  EXPECT_EQ(copy.lastItem(), c);

  delete ab;  // the frames stay alive and linked
  EXPECT_EQ(owner.getCount(), 3);
  EXPECT_EQ(owner.first(), a);
  EXPECT_EQ(owner.last(), c);
}

TEST_F(KwpFrameRingTest, ObjRingUnlinksAndClonesItsItems) {
  KwpFrameList owner, target;
  KwpFrame* a = frameWith(1);
  KwpFrame* b = frameWith(2);
  owner.insertByOrder(a, kKwpOrderAppend);
  owner.insertByOrder(b, kKwpOrderAppend);
  doc()->m_nLastFrameId = 2;
  KwpObjRing ring;
  ring.append(a);
  ring.cloneInto(doc(), &target, 0);
  ring.cloneInto(doc(), nullptr, 0);
  ASSERT_EQ(target.getCount(), 1);
  EXPECT_NE(target.first(), a);
  EXPECT_NE(target.first()->m_nId, a->m_nId) << "a copy takes a new id";
  EXPECT_EQ(target.first()->m_pOwner, &target);
  ring.unlinkItems();
  EXPECT_EQ(owner.getCount(), 1);
  EXPECT_EQ(owner.first(), b);
  // clear(false) empties the ring but leaves a alive. After unlinkItems() no list owns a either,
  // so the test deletes it.
  ring.clear(false);
  delete a;
}

}  // namespace
