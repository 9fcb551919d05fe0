// Lists made in the editor: each gets a new abstract numbering of nine levels and a numbering
// instance; lists whose id is a number keep that number.
#include <cmath>

#include "docx/xml_util.h"
#include "docxdoc/save_state.h"
#include "model/query.h"

namespace oru::docxdoc {

namespace {

// The empty string is not counted as all digits.
bool all_digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Collects distinct list ids in document order, recursing into table cells. Each paragraph is
// checked against the list so far, so every id appears once.
void used_lists(const model::BlockList& blocks, std::vector<std::string>& out) {
    for (const auto& b : blocks) {
        if (b->is_paragraph() && b->list) {
            bool have = false;
            for (const auto& x : out) have = have || x == b->list->listId;
            if (!have) out.push_back(b->list->listId);
        }
        for (const auto& row : b->rows)
            for (const auto& cell : row->cells) used_lists(cell->blocks, out);
    }
}

// Formats and bullets cycle every three levels. Example: level 4 gets "lowerLetter" with text
// "%5.", a left indent of 3600 and a hanging indent of 360. Level 0 is indented 720.
docx::Level level_for(bool bullet, int i) {
    static const char* const bullets[] = {"\xE2\x80\xA2", "\xE2\x97\xA6", "\xE2\x96\xAA"};  // •, ◦, ▪
    static const char* const formats[] = {"decimal", "lowerLetter", "lowerRoman"};
    docx::Level l;
    l.ilvl = i;
    if (bullet) {
        l.numFmt = "bullet";
        l.lvlText = bullets[i % 3];
    } else {
        l.start = 1;
        l.numFmt = formats[i % 3];
        std::string text(1, '%');  // built by appending: g++ 12 warns falsely about "%" + string
        text += std::to_string(i + 1);
        text += '.';
        l.lvlText = text;
    }
    l.lvlJc = "left";
    docx::ParagraphProperties pp;
    docx::Indent ind;
    ind.left = 720.0 * (i + 1);
    ind.hanging = 360;
    pp.indent = ind;
    l.pPr = pp;
    return l;
}

}  // namespace

// Starts from the numbering as read. Ids that are numbers are mapped directly, and other ids with
// a definition get new numbering entries. Returns null only when nothing was read and nothing was
// added.
std::optional<docx::Numbering> prepareLists(SaveState& st) {
    std::optional<docx::Numbering> numbering = st.read.numbering;
    std::vector<std::string> used;
    used_lists(st.doc.stories.body, used);
    for (const auto* map : {&st.doc.stories.headers, &st.doc.stories.footers, &st.doc.stories.notes, &st.doc.stories.boxes})
        for (const auto& [key, blocks] : *map) used_lists(blocks, used);
    std::set<double> numIds, abstractIds;
    if (numbering) {
        for (const auto& n : numbering->nums)
            if (n.numId) numIds.insert(*n.numId);
        for (const auto& a : numbering->abstractNums)
            if (a.abstractNumId) abstractIds.insert(*a.abstractNumId);
    }
    for (const auto& id : used) {
        // A numeric id is used as the numbering instance id as it stands, and no definition is
        // added for it.
        if (all_digits(id)) {
            st.listIds[id] = docx::to_number(id);
            continue;
        }
        const model::Value* def = st.doc.lists.find(id);
        // Ids with no definition, or a definition without "kind", are skipped and get no entry in
        // listIds.
        if (!def || !def->has("kind")) continue;
        if (!numbering) numbering = docx::Numbering{};
        // Each new list takes the smallest free ids, with abstract ids counted from 0 and instance
        // ids from 1. Example: existing instances 1 and 2 give 3.
        double abstractId = 0, numId = 1;
        while (abstractIds.count(abstractId)) ++abstractId;
        while (numIds.count(numId)) ++numId;
        abstractIds.insert(abstractId);
        numIds.insert(numId);
        docx::AbstractNum a;
        a.abstractNumId = abstractId;
        a.multiLevelType = "hybridMultilevel";
        bool bullet = def->get("kind").as_string() == "bullet";
        for (int i = 0; i < 9; ++i) a.levels.push_back(level_for(bullet, i));
        docx::Num n;
        n.numId = numId;
        n.abstractNumId = abstractId;
        // Abstract numberings come before the instances.
        if (!numbering->order.empty()) {
            auto lastA = numbering->order.rfind('a');
            std::size_t at = lastA == std::string::npos ? 0 : lastA + 1;
            numbering->order.insert(numbering->order.begin() + static_cast<std::ptrdiff_t>(at), 'a');
        }
        numbering->abstractNums.push_back(std::move(a));
        numbering->nums.push_back(std::move(n));
        if (!numbering->order.empty()) numbering->order += 'n';
        st.listIds[id] = numId;
        st.changedParts.insert("numbering");
    }
    return numbering;
}

}  // namespace oru::docxdoc
