#pragma once
// The roster in memory: a singly linked chain of Student nodes behind a sentinel.
//
// Invariants:
//  - head() is never null. The sentinel is not a record: the records are the
//    nodes from head()->next() on, in chain order, and the last one's next is
//    null. No walk prints, searches, counts or writes the sentinel.
//  - The list owns every node of its chain; their room comes from the list's
//    NodePool. A node is unlinked before it is destroyed, and destroying the
//    list destroys every node.
//  - There is no count, no tail pointer and no index: positions are found by
//    walking from head().

#include <cstdint>
#include <string_view>

#include "roster/node_pool.h"
#include "roster/student.h"

namespace qingwu {

class StudentList {
 public:
  StudentList();
  ~StudentList();
  StudentList(const StudentList&) = delete;
  StudentList& operator=(const StudentList&) = delete;

  Student* head() { return &head_; }
  const Student* head() const { return &head_; }
  Student* first() { return head_.next_; }
  const Student* first() const { return head_.next_; }
  bool empty() const { return head_.next_ == nullptr; }

  // Links a node holding `record`'s values directly after `position`.
  // REQUIRES: `position` is a node of this list. Returns the linked node.
  Student* linkAfter(Student* position, Student&& record);
  // The same, with the node built from its values in place.
  Student* linkAfter(Student* position, std::string_view name, int32_t number,
                     std::string_view sex, int32_t dorm, int32_t birth);

  // Unlinks the node after `predecessor` and destroys it.
  // REQUIRES: `predecessor` is a node of this list with a successor.
  void deleteAfter(Student* predecessor);

  // Moves every record of `other` behind the last record of this list, in
  // their order; `other` is left empty.
  void appendAll(StudentList& other);

  // Destroys every record.
  void clear();

  // Sets a field of `record`. REQUIRES: `record` is a node of this list.
  void set(Student* record, Field field, std::string_view text);
  void set(Student* record, Field field, int32_t number);

  // Grows with every change of the list: a record linked, deleted or set.
  // Equal generations of one list mean equal records.
  uint64_t generation() const { return generation_; }
  // Tells this list from every other list of the run, even one that is made
  // later where this one was.
  uint64_t serial() const { return serial_; }

  // The records set since the list had generation `since`, where nothing but
  // sets changed it since then, at most kSetsKept of them: a save then
  // writes anew only around those records (roster_writing.cc). Puts them in
  // `records` (a record set twice comes twice) and returns how many; returns
  // kUnknown where a record was linked or deleted since, or more were set.
  static constexpr size_t kSetsKept = 8;
  static constexpr size_t kUnknown = ~size_t{0};
  size_t setsSince(uint64_t since, const Student* (&records)[kSetsKept]) const;

 private:
  Student* link(Student* position, Student* node);
  void noteSet(const Student* record);

  Student head_;  // the sentinel, with the blank values
  NodePool pool_;
  uint64_t generation_ = 0;
  uint64_t serial_;
  // The last sets, each at the slot of its generation modulo kSetsKept.
  struct SetMark {
    uint64_t generation = 0;
    const Student* record = nullptr;
  };
  SetMark lastSets_[kSetsKept];
};

}  // namespace qingwu
