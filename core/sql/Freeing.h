#pragma once
// Letting go of a year's rows without stopping the window. What a closed
// report or a replaced long list held is freed on a thread of its own, and
// the heap's free pages are then given back to the system there
// (malloc_trim): that walk of a heap that held a year's rows took more than
// half a second, which the window's thread went without handling an event.
#include <functional>
#include <memory>
#include <vector>

namespace sql {

// Frees `held` (the last hold of each, as far as the caller knows: drop
// every other first, or the freeing happens where the last one goes) on
// the freeing thread, one batch after another in the order handed over,
// then, once no batch has come for a moment, gives the heap's free pages
// back to the system. Nothing held (an empty vector): the pages are given
// back all the same.
void FreeElsewhere(std::vector<std::shared_ptr<const void>> held);

// Waits until everything handed over so far is freed and the pages given
// back (a test that reads the memory, the end of a benchmark's round).
void WaitFreed();

// While one lives, the freeing thread calls `hold` before it frees each
// batch: a test holds the freeing at a gate and looks at the program
// meanwhile.
class HoldFreeing {
  public:
    explicit HoldFreeing(std::function<void()> hold);
    ~HoldFreeing();
    HoldFreeing(const HoldFreeing&) = delete;
    HoldFreeing& operator=(const HoldFreeing&) = delete;

  private:
    std::shared_ptr<const std::function<void()>> before_;
};

}  // namespace sql
