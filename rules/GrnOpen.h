#pragma once
// Bringing a saved stock document back (its header, lines and totals as they
// were saved), and taking it back by Edit or removing it by Delete. Neither
// Edit nor Delete removes rows: both re-mark the note's rows (12 set aside by
// Edit, 13 deleted); for a goods-received note they also remove its ledger
// rows and set its order back to not received, all in one transaction.
#include <optional>
#include <string>
#include <vector>

#include "rules/GrnSave.h"

namespace sql {
class Connection;
}

namespace rules::goods_received {

// One line as the entry grid shows it, beside what the save reads back.
struct OpenedLine {
    GrnLine line;
    std::string description, department, gTotal;
    std::string r;  // the stored line position
};

struct OpenedNote {
    GrnHeader header;  // ownDocument set; stored taken for a live note
    std::string billPages;
    std::string total, pdisc, netTotal;  // the header's figures, as shown
    std::vector<OpenedLine> lines;
};

// The live note of that type and number, or nothing. Lines come in the order
// of R. A pack item's line (description "B d NAME", d not 0) is shown as its
// base item B: quantities divided by d, cost and sale multiplied by d, the
// total unchanged; its P reads "True" or "False" (pack size 1 or not). The
// stored P of other lines, accepted quantity, warehouse part, line discount,
// total and expiry are shown as saved, so that saving an opened note
// unchanged writes it unchanged.
std::optional<OpenedNote> OpenNote(sql::Connection& c, int type, long long number);

// This running program as the holder of a note taken back by Edit:
// "host:pid:start", start telling a later process with the same id apart.
// Read afresh on every call (a forked process is another program).
std::string ThisProgram();

// What Edit or Delete did.
struct SetAside {
    long long headers = 0;  // 0: there was no live note of that number and type
    long long lines = 0;
    long long ledgerRows = 0;
    long long order = 0;  // the order set back to not received (goods received)
};

// Re-marks the live note (type, number) with `status` (doctype::kSetAside or
// doctype::kDeleted) in one transaction. The order is the one the note itself
// names. A note taken back (kSetAside) is held by `holder`, in the same
// transaction (NoteHolds), until it is saved again. `stored` is the note as
// the window read it: when another computer changed or deleted it since,
// nothing is re-marked (rules::records::RecordChanged).
SetAside SetAsideNote(sql::Connection& c, int type, long long number, int status,
                      const rules::records::Snapshot& stored = {},
                      const std::string& holder = ThisProgram());

// ---- Notes taken back by Edit ----
//
// While the window that took a note back runs, the note is in no list and
// keeps its number. Once that program ended (a crash, a power cut) or the
// window left the note unsaved, the hold is empty: the window's note list
// shows the note's set-aside version (Types 12), opening it takes it up
// again, and its number no longer keeps a new note from it.

// Whether the program a holder names still runs. A holder of another
// computer cannot be checked from here and counts as running, until a
// program of that computer finds it ended.
bool ProgramRuns(const std::string& holder);
// Empties the holds of programs that no longer run.
void ReleaseEndedHolds(sql::Connection& c);
// Whether a window of a running program holds the note (type, number).
bool HeldByRunningWindow(sql::Connection& c, int type, long long number);
// A window leaves its taken-back note unsaved: its hold is emptied, and the
// note is found by the lists as taken back.
void LeaveNote(sql::Connection& c, int type, long long number,
               const std::string& holder = ThisProgram());
// The condition the note lists of a window of `type` add with "or": the
// set-aside versions of notes taken back whose hold is empty.
std::string TakenBackListCondition(int type);
// Takes up a note taken back whose hold is empty: `holder` holds it now, and
// the note's last set-aside version is returned as OpenNote returns a live
// note (header type `type`, ownDocument set). Nothing when there is no such
// note, or a running window holds it.
std::optional<OpenedNote> TakeUpNote(sql::Connection& c, int type, long long number,
                                     const std::string& holder = ThisProgram());
// The same note read without taking it up (for a user who may not finish
// it): nothing when there is no such note or a running window holds it.
std::optional<OpenedNote> ReadTakenBackNote(sql::Connection& c, int type, long long number);

}  // namespace rules::goods_received
