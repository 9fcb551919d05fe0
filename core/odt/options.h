#pragma once
// What a read or a write of an ODT package may be asked for.
#include <ctime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "odf/package.h"
#include "odf/side_parts.h"

namespace oru::odt {

struct ReadOptions {
    bool semanticStyles = false;       // span flags also from named text styles through their parents
    bool headerFooterContent = false;  // parse master-page header and footer contents
    bool textBoxes = false;            // parse text-box contents as bodies (needs framesInRuns)
    bool listStyles = false;           // build the typed list-style lookup
    bool sectionStyles = false;        // build the typed section-style lookup
    bool notes = false;                // text:note as note runs
    bool framesInRuns = false;         // draw:frame as frame runs
    bool elementsInRuns = false;       // unknown inline elements kept in place as element runs
    odf::Limits limits;
    std::optional<std::int64_t> maxRepeat;  // largest table repeat accepted

    // The options the document adapter reads with.
    static ReadOptions forAdapter() {
        ReadOptions o;
        o.headerFooterContent = o.textBoxes = o.listStyles = o.sectionStyles = o.notes = o.framesInRuns =
            o.elementsInRuns = true;
        return o;
    }
};

struct WriteOptions {
    std::vector<std::string> cleanup;  // distinct names among "emptyProperties"
    std::optional<odf::Meta> meta;
    std::optional<odf::Settings> settings;
    std::optional<odf::Styles> styles;
    bool keepVersion = false;
    std::optional<std::time_t> mtime;
};

}  // namespace oru::odt
