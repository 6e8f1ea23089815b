/*
 * Hands out given-back rooms first, then the rest of the newest block, and allocates only when
 * both have run out.
 */
#include "roster/node_pool.h"

#include <cstring>

namespace qingwu {

void* NodePool::take() {
  if (free_ != nullptr) {
    Room* room = free_;
    std::memcpy(&free_, room->bytes, sizeof free_);
    return room;
  }
  if (unused_ == unusedEnd_) {
    blocks_.emplace_back(new Room[nextBlock_]);
    unused_ = blocks_.back().get();
    unusedEnd_ = unused_ + nextBlock_;
    if (nextBlock_ < kLargestBlock) nextBlock_ *= 2;
  }
  return unused_++;
}

void NodePool::give(void* node) {
  Room* room = static_cast<Room*>(node);
  std::memcpy(room->bytes, &free_, sizeof free_);
  free_ = room;
}

void NodePool::adopt(NodePool& other) {
  for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
  other.blocks_.clear();
  // The rooms that the other pool had free are not handed out again; their memory goes with this
  // pool's blocks.
  other.unused_ = other.unusedEnd_ = nullptr;
  other.free_ = nullptr;
}

}  // namespace qingwu
