// Endnotes after the body: one below the other, the first after a separator, moving to a new page
// when one does not fit below the previous.
#include "pageflow/flow_run.h"

namespace oru::pageflow {

void FlowRun::place_endnotes(bool trailing_page) {
    if (in_.endnotes.empty()) return;
    const double sep = in_.note_gap;
    double y = l_ + sep;
    if (trailing_page) {
        // The body ended with a page break: the endnotes go on the empty page it made, not
        // below the last block on the page before.
        y = paper_.text_top() + sep;
    } else if (in_.endnote_page && count() > 0) {
        new_page(paper_.entry());
        y = paper_.text_top() + sep;
    }
    for (std::size_t k = 0; k < in_.endnotes.size(); ++k) {
        const Endnote& note = in_.endnotes[k];
        const double lead = k == 0 ? sep : 0;
        if (y + note.h > paper_.limit() && y > paper_.text_top() + lead) {
            new_page(paper_.entry());
            y = paper_.text_top() + lead;
        }
        paper_.page().endnotes.push_back({note.id, y});
        if (k == 0) paper_.page().end_first = true;
        y += note.h;
    }
}

}  // namespace oru::pageflow
