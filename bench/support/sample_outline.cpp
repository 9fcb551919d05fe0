/*
 * Builds the prose outline for a page count from a seeded generator: chapters of five sections,
 * each section a level-2 heading and paragraphs filling about a page, with a list in every third
 * section and a table in every fourth. Each block passes through one adder that tallies estimated
 * lines, characters and block counts, and the line total is what stops generation. Every random
 * draw comes from one sequence in a fixed order, so the same page count gives the same outline,
 * and any added or reordered draw changes all that follow.
 */
#include <cstdint>
#include <string_view>

#include "bench/support/sample_document.h"

namespace oru::bench {

namespace {

constexpr std::string_view kWords[] = {
    "the", "report", "describes", "how", "our", "team", "planned", "and", "delivered", "new", "service", "for",
    "customers", "in", "three", "regions", "during", "last", "year", "with", "careful", "attention", "to",
    "cost", "quality", "schedule", "we", "measured", "results", "every", "month", "compared", "them", "against",
    "targets", "agreed", "at", "start", "of", "project", "some", "figures", "improved", "steadily", "while",
    "others", "needed", "more", "work", "than", "expected", "a", "small", "group", "reviewed", "each", "change",
    "before", "it", "reached", "production", "which", "kept", "error", "rate", "low", "this", "section",
    "explains", "main", "findings", "lessons", "learned", "along", "way", "office", "staff", "training",
    "budget", "travel", "meetings", "suppliers", "contracts", "were", "renewed", "on", "time", "although",
    "prices", "rose", "slightly", "after", "summer", "overall", "progress", "was", "good", "next", "steps",
    "include", "wider", "rollout", "better", "tools", "clearer", "documentation", "support", "users",
};
// The count is taken from the array itself, so words can be added to the list without other edits.
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

// A small linear congruential generator: the same outline on every machine and run.
struct Random {
    std::uint64_t state;
    // Advances the 64-bit state and returns bits from its upper part (state >> 33), which fit in
    // 32 bits.
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Reduces by modulo, so n must be above zero.
    std::size_t below(std::size_t n) { return next() % n; }
};

// n words joined by single spaces; with capital set, the first word's first letter is made
// upper-case by ASCII arithmetic, which relies on every word in kWords starting with a lowercase
// letter. n = 0 gives an empty string.
std::string words(Random& r, std::size_t n, bool capital) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ' ';
        std::string w(kWords[r.below(kWordCount)]);
        if (i == 0 && capital) w[0] = static_cast<char>(w[0] - 'a' + 'A');
        s += w;
    }
    return s;
}

// Prose of about `chars` characters in sentences, one run in four or so bold or italic.
std::vector<SampleRun> prose(Random& r, std::size_t chars) {
    std::vector<SampleRun> runs;
    std::size_t length = 0;
    std::string plain;
    while (length < chars) {
        // Sentences of 6 to 17 words; length counts the ". " too, and the loop stops only once it
        // reaches chars, so the result can run one sentence past the target.
        std::string sentence = words(r, 6 + r.below(12), true) + ". ";
        length += sentence.size();
        // This draw is made for every sentence, so the sequence advances the same way whether or
        // not the split below succeeds.
        if (r.below(4) == 0) {
            // A phrase of the sentence set apart: "Plain words <bold phrase> more words."
            std::size_t cut = sentence.find(' ', sentence.size() / 3);
            // cut is the first space at or after a third of the sentence, and end the first space
            // at least a quarter of the sentence beyond it. For a 60-character sentence, cut is
            // the first space from index 20 and end the first from cut + 16.
            std::size_t end = cut == std::string::npos ? std::string::npos : sentence.find(' ', cut + 1 + sentence.size() / 4);
            if (cut != std::string::npos && end != std::string::npos) {
                plain += sentence.substr(0, cut + 1);
                runs.push_back({plain});
                plain.clear();
                bool bold = r.below(2) == 0;
                // The plain text through the space at cut is flushed first, then the phrase
                // between the two spaces goes in as its own run, bold or italic by a coin draw,
                // and the rest of the sentence from end starts the next plain text.
                runs.push_back({sentence.substr(cut + 1, end - cut - 1), bold, !bold});
                plain = sentence.substr(end);
                continue;
            }
        }
        plain += sentence;
    }
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    if (!plain.empty()) runs.push_back({plain});
    return runs;
}

std::size_t text_length(const std::vector<SampleRun>& runs) {
    std::size_t n = 0;
    for (const auto& r : runs) n += r.text.size();
    return n;
}

// Ceiling division by 80: 160 characters is 2 lines, 161 is 3, and 0 is 0.
std::size_t lines_of(std::size_t chars) { return (chars + kCharsPerLine - 1) / kCharsPerLine; }

}  // namespace

SampleOutline sample_outline(int pages) {
    SampleOutline out;
    // The seed includes the page count, so the 500-page outline is not an extension of the
    // 100-page one.
    Random r{0x5eed0000u + static_cast<std::uint64_t>(pages)};
    // 100 pages gives a target of 4500 estimated lines.
    const std::size_t target = static_cast<std::size_t>(pages) * kLinesPerPage;
    auto add = [&](SampleBlock b, std::size_t lines) {
        out.lines += lines;
        if (b.kind == SampleBlock::Kind::table) {
            ++out.tables;
            for (const auto& row : b.rows)
                for (const auto& c : row) out.chars += c.size();
        } else {
            out.chars += text_length(b.runs);
            if (b.kind == SampleBlock::Kind::paragraph) ++out.paragraphs;
            if (b.kind == SampleBlock::Kind::bullet || b.kind == SampleBlock::Kind::numbered) ++out.listItems;
        }
        out.blocks.push_back(std::move(b));
    };
    std::size_t chapter = 0, section = 0;
    // The target is checked only here and in the paragraph loop, so a section's list and table can
    // take the total past it.
    while (out.lines < target) {
        // A chapter of about five pages in sections of about one page.
        if (section % 5 == 0) {
            ++chapter;
            add({SampleBlock::Kind::heading, 1, {{std::to_string(chapter) + ". " + words(r, 3 + r.below(3), true)}}, {}}, 3);
        }
        ++section;
        add({SampleBlock::Kind::heading, 2, {{words(r, 2 + r.below(4), true)}}, {}}, 2);
        // Paragraphs fill about 40 lines after the section heading, or stop early at the target.
        std::size_t sectionEnd = out.lines + kLinesPerPage - 5;
        while (out.lines < sectionEnd && out.lines < target) {
            auto runs = prose(r, 160 + r.below(480));
            std::size_t n = text_length(runs);
            add({SampleBlock::Kind::paragraph, 0, std::move(runs), {}}, lines_of(n));
        }
        if (section % 3 == 0) {
            // Odd sections among the multiples of three get bullets and even ones numbers: 3 and 9
            // are bulleted, 6 and 12 numbered.
            auto kind = section % 2 ? SampleBlock::Kind::bullet : SampleBlock::Kind::numbered;
            std::size_t items = 3 + r.below(4);
            for (std::size_t i = 0; i < items; ++i) {
                auto runs = prose(r, 30 + r.below(90));
                std::size_t n = text_length(runs);
                add({kind, 0, std::move(runs), {}}, lines_of(n));
            }
        }
        if (section % 4 == 0) {
            SampleBlock t{SampleBlock::Kind::table, 0, {}, {{"Item", "Region", "Amount"}}};
            std::size_t rows = 4 + r.below(5);
            for (std::size_t i = 0; i < rows; ++i)
                t.rows.push_back({words(r, 1 + r.below(3), true), words(r, 1, true), std::to_string(100 + r.below(9900))});
            // rows already holds the header row, so a table with 5 body rows counts 7 lines.
            std::size_t lines = t.rows.size() + 1;
            add(std::move(t), lines);
        }
    }
    return out;
}

}  // namespace oru::bench
