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
// then, once no batch has come for a moment and no TrimLater lives, gives
// the heap's free pages back to the system. Nothing held (an empty
// vector): the pages are given back all the same.
void FreeElsewhere(std::vector<std::shared_ptr<const void>> held);

// How many batches were handed over so far: each batch's number is the
// count with it.
long long HandedOver();

// Waits until everything handed over so far is freed and the pages given
// back, at once, whatever TrimLater says (a test that reads the memory, the
// end of a benchmark's round).
void WaitFreed();

// While one lives, the heap's pages are not given back; once the last one
// goes, they are after a moment without a new one. The walk that gives
// them back holds each heap's lock for as long as it takes (half a second
// after a year's report), and the window's thread waits on that lock the
// next time it allocates: work of its own under way (a report being read,
// laid out, counted or printed) holds one, so that the walk comes once the
// window's thread is idle.
class TrimLater {
  public:
    TrimLater();
    ~TrimLater();
    TrimLater(const TrimLater&) = delete;
    TrimLater& operator=(const TrimLater&) = delete;
};

// While one lives, the freeing thread calls `hold` with each batch's number
// (HandedOver) before it frees it: a test holds the freeing at a gate and
// looks at the program meanwhile.
class HoldFreeing {
  public:
    using Hold = std::function<void(long long batch)>;
    explicit HoldFreeing(Hold hold);
    ~HoldFreeing();
    HoldFreeing(const HoldFreeing&) = delete;
    HoldFreeing& operator=(const HoldFreeing&) = delete;

  private:
    std::shared_ptr<const Hold> before_;
};

// What the freeing thread did about the heap's pages after a batch.
enum class Trim {
    PutOff,  // work under way holds a TrimLater: the walk waits for its end
    Given,   // the pages were given back
};

// While one lives, the freeing thread tells `seen` (on its own thread, with
// nothing handed over or waited for from there) what it did about the
// heap's pages: a test waits for the walk, or for its putting off, instead
// of for a time.
class WatchTrims {
  public:
    using Seen = std::function<void(Trim)>;
    explicit WatchTrims(Seen seen);
    ~WatchTrims();
    WatchTrims(const WatchTrims&) = delete;
    WatchTrims& operator=(const WatchTrims&) = delete;

  private:
    std::shared_ptr<const Seen> before_;
};

}  // namespace sql
