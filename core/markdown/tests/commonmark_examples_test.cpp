// Runs every example of the CommonMark spec data and the GFM extension examples through parse and
// renderHtml. An example may fail only when it is listed below as a deliberate departure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "markdown/md.h"
#include "json/json.h"

namespace oru::markdown {
namespace {

namespace fs = std::filesystem;

// One example: its id, the heading it appeared under, the input markdown and the expected HTML;
// the departure maps are keyed by the id.
struct Example {
    std::string id;  // "42" for CommonMark, "spec:653" or "ext:22" for GFM
    std::string section, markdown, html;
};

// Where the examples depart from the reference output on purpose, and why.
const std::map<std::string, const char*> kCommonMarkDepartures = {};

// Keys use the prefixed ids that fromJson builds, so "ext:23" is example 23 of extensions.json.
const std::map<std::string, const char*> kGfmDepartures = {
    {"ext:23", "footnotes are not part of the dialect we read"},
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each array entry supplies example, section, markdown and html; the number follows the prefix, so
// example 653 read with "spec:" becomes "spec:653". With extensionSectionsOnly set, entries whose
// section lacks "(extension)" are dropped.
std::vector<Example> fromJson(const fs::path& file, const std::string& prefix, bool extensionSectionsOnly) {
    std::vector<Example> out;
    json::Value doc = json::parse_json(readFile(file));
    for (const json::Value& e : doc.as_array()) {
        Example ex;
        ex.id = prefix + std::to_string(static_cast<long>(e.get("example").as_number()));
        ex.section = e.get("section").as_string();
        ex.markdown = e.get("markdown").as_string();
        ex.html = e.get("html").as_string();
        if (extensionSectionsOnly && ex.section.find("(extension)") == std::string::npos) continue;
        out.push_back(std::move(ex));
    }
    return out;
}

// The spec text itself (as the npm package ships it): examples between fence lines of 32
// backticks and "example", markdown and HTML separated by a line ".", tabs written as "→".
std::vector<Example> fromSpecText(const fs::path& file) {
    std::vector<Example> out;
    std::istringstream in(readFile(file));
    std::string line, section;
    const std::string fence(32, '`');
    // state is 0 outside an example, 1 while reading markdown and 2 while reading HTML; number
    // gives the examples ids 1, 2, 3 in the order they appear.
    int state = 0, number = 0;
    Example ex;
    // Replaces each three-byte arrow sequence with a tab and copies every other byte one at a
    // time, so multi-byte text around an arrow passes through unchanged.
    auto tabs = [](const std::string& s) {
        const std::string_view arrow = "\xE2\x86\x92";
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            if (std::string_view(s).substr(i, arrow.size()) == arrow) {
                out += '\t';
                i += arrow.size();
            } else {
                out += s[i++];
            }
        }
        return out;
    };
    while (std::getline(in, line)) {
        // rfind at position 0 tests only for the prefix, so the opening fence line may carry more
        // after " example".
        if (state == 0 && line.rfind(fence + " example", 0) == 0) {
            state = 1;
            ex = Example{};
            ex.section = section;
        } else if (state == 1 && line == ".") {
            state = 2;
        } else if (state > 0 && line == fence) {
            ex.id = std::to_string(++number);
            ex.markdown = tabs(ex.markdown);
            ex.html = tabs(ex.html);
            // A copy is pushed because ex is reset at the next opening fence.
            out.push_back(ex);
            state = 0;
        } else if (state == 1) {
            ex.markdown += line + "\n";
        } else if (state == 2) {
            ex.html += line + "\n";
        } else if (line.rfind("#", 0) == 0) {
            section = line.substr(line.find(' ') + 1);
        }
    }
    return out;
}

// The two example files write checkboxes differently; compare in one form.
std::string normalise(std::string html) {
    // Each pair rewrites one file's attribute order into the order the renderer writes, so both
    // files compare against the same form.
    const std::pair<const char*, const char*> forms[] = {
        {"<input disabled=\"\" type=\"checkbox\">", "<input type=\"checkbox\" disabled=\"\" />"},
        {"<input checked=\"\" disabled=\"\" type=\"checkbox\">",
         "<input type=\"checkbox\" checked=\"\" disabled=\"\" />"},
    };
    // Each match is replaced and the search starts again from the beginning; the replacement never
    // contains the searched form, so the loop ends.
    for (auto [from, to] : forms)
        for (std::size_t p; (p = html.find(from)) != std::string::npos;) html.replace(p, std::strlen(from), to);
    return html;
}

// Runs the examples; returns the ids that failed and are not departures.
std::vector<std::string> run(const std::string& name, const std::vector<Example>& examples,
                             const std::map<std::string, const char*>& departures, const Options& options) {
    int passed = 0;
    std::vector<std::string> unexpected;
    for (const Example& ex : examples) {
        std::string got;
        try {
            // Parse and render share the options; any std::exception becomes text beginning
            // "exception: ", which is reported like a wrong answer instead of ending the test.
            got = renderHtml(parse(ex.markdown, options), options);
        } catch (const std::exception& e) {
            got = std::string("exception: ") + e.what();
        }
        // An expected "<IGNORE>\n" accepts any output that does not begin with "exception";
        // otherwise both sides are normalised before comparing.
        bool ok = ex.html == "<IGNORE>\n" ? got.rfind("exception", 0) != 0 : normalise(got) == normalise(ex.html);
        if (ok) {
            ++passed;
            // A listed departure that passes is only printed; it does not fail the test.
            if (departures.count(ex.id)) std::cout << name << " example " << ex.id << " is listed as a departure but passes\n";
            continue;
        }
        auto d = departures.find(ex.id);
        if (d != departures.end()) {
            std::cout << name << " example " << ex.id << " departs on purpose: " << d->second << "\n";
            continue;
        }
        // Only failures outside the departure map are returned, and the test expects that list to
        // be empty.
        unexpected.push_back(ex.id);
        std::cout << "FAIL " << name << " example " << ex.id << " (" << ex.section << ")\n--- markdown\n"
                  << ex.markdown << "--- expected\n" << ex.html << "--- got\n" << got << "\n";
    }
    std::cout << name << ": " << passed << "/" << examples.size() << " examples pass" << std::endl;
    return unexpected;
}

// Without ORU_CORPUS_DIR the path is empty, so the paths joined onto it are relative to the
// working directory.
fs::path corpus() {
    const char* dir = std::getenv("ORU_CORPUS_DIR");
    return dir ? fs::path(dir) / "markdown" : fs::path();
}

TEST(CommonMarkSpec, EveryExamplePassesOrIsAListedDeparture) {
    std::vector<Example> examples;
    // Corpus JSON is preferred; the spec text from the npm package under ORU_BUILD_DIR, or the
    // working directory when that is unset, is the fallback.
    fs::path json = corpus() / "commonmark" / "spec.json";
    const char* build = std::getenv("ORU_BUILD_DIR");
    fs::path npm = fs::path(build ? build : ".") / "npm" / "node_modules" / "commonmark-spec" / "spec.txt";
    if (fs::exists(json)) examples = fromJson(json, "", false);
    else if (fs::exists(npm)) examples = fromSpecText(npm);
    // Missing data prints a note and returns, so the test passes without running anything.
    if (examples.empty()) {
        std::cout << "note: no CommonMark spec data (corpus or npm package commonmark-spec); nothing to run\n";
        return;
    }
    Options options;
    options.extendedAutolinks = false;  // plain CommonMark: bare URLs stay text
    EXPECT_EQ(run("commonmark", examples, kCommonMarkDepartures, options), std::vector<std::string>{});
}

TEST(CommonMarkSpec, GfmExtensionExamplesPassOrAreListedDepartures) {
    fs::path dir = corpus() / "gfm";
    if (!fs::exists(dir / "spec.json") || !fs::exists(dir / "extensions.json")) {
        std::cout << "note: no GFM example data in the corpus; nothing to run\n";
        return;
    }
    // From spec.json only the extension sections are taken, with "spec:" ids; extensions.json is
    // taken whole with "ext:" ids.
    std::vector<Example> examples = fromJson(dir / "spec.json", "spec:", true);
    std::vector<Example> more = fromJson(dir / "extensions.json", "ext:", false);
    examples.insert(examples.end(), more.begin(), more.end());
    // More than 40 examples are required, so a nearly empty data file cannot pass trivially.
    ASSERT_GT(examples.size(), 40u);
    Options options;
    // GFM examples run with tagfilter on and extendedAutolinks left at its default.
    options.tagfilter = true;
    EXPECT_EQ(run("gfm", examples, kGfmDepartures, options), std::vector<std::string>{});
}

}  // namespace
}  // namespace oru::markdown
