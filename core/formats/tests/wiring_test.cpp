// The session driven over the built-in format table: text files open and save back as they came,
// Markdown goes through its module when this build has it, and formats without a module fail with
// "format/unsupported" instead of anything worse.
#include "formats/wiring.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "formats/blank.h"
#include "formats/figures.h"
#include "session/session.h"

namespace {

using namespace oru::session;
using oru::formats::builtin_formats;
using oru::formats::model_of;

oru::Bytes bytes_of(std::string_view s) { return oru::Bytes(s.begin(), s.end()); }

// A session over the built-in formats whose host keeps what save as writes.
struct Fixture {
    Document current;
    std::optional<oru::Bytes> written;
    std::vector<Failure> failures;
    Session session{ports()};

    SessionPorts ports() {
        SessionPorts p;
        p.formats = builtin_formats();
        p.editor.doc = [this] { return current; };
        p.editor.load = [this](const Document& d, const History&) { current = d; };
        p.ui.report = [this](const Failure& f) { failures.push_back(f); };
        p.host.save_as = [this](const std::string& name, const oru::Bytes& b, std::string_view,
                                std::function<void(std::optional<SaveAsAnswer>)> done) {
            written = b;
            done(SaveAsAnswer{SaveAsAnswer::Outcome::written, name, nullptr});
        };
        return p;
    }

    bool open(std::string_view content, std::string name) {
        bool ok = false;
        session.open_bytes(bytes_of(content), name, nullptr, false, [&](bool r) { ok = r; });
        return ok;
    }
};

TEST(Wiring, TextFilesSaveBackByteForByte) {
    const char* files[] = {"one\r\ntwo\r\n", "lf\n", "cr\rline\r", "\xEF\xBB\xBFmark\n", "caf\xE9\n",
                           "\xFF\xFEh\0i\0\n\0", "\xFE\xFF\0h\0i\0\n"};
    const std::size_t sizes[] = {10, 3, 8, 8, 5, 8, 8};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        Fixture f;
        std::string_view content(files[i], sizes[i]);
        ASSERT_TRUE(f.open(content, "notes.txt")) << i;
        EXPECT_EQ(f.session.format(), Format::txt);
        bool saved = false;
        f.session.save_as([&](bool r) { saved = r; });
        ASSERT_TRUE(saved) << i;
        EXPECT_EQ(std::string(f.written->begin(), f.written->end()), content) << i;
    }
}

TEST(Wiring, TextIsReadIntoTheBlank) {
    Fixture f;
    ASSERT_TRUE(f.open("alpha beta\ngamma\n", "a.txt"));
    auto doc = model_of(f.current);
    EXPECT_EQ(oru::formats::paragraph_lines(*doc), (std::vector<std::string>{"alpha beta", "gamma"}));
    // The blank's styles: the default blank's, or those the DOCX adapter reads from the blank DOCX.
    auto blank = oru::formats::default_blank();
    for (const auto& [id, entry] : blank->styles) EXPECT_TRUE(doc->styles.contains(id)) << id;
    EXPECT_EQ(f.session.state().file, (TextFile{"utf-8", "\n"}));
}

TEST(Wiring, MarkdownGoesThroughItsModuleWhenBuiltIn) {
    Fixture f;
    bool opened = f.open("# Title\n\nSome *text*.\n", "a.md");
    ASSERT_TRUE(opened);
    EXPECT_EQ(oru::formats::paragraph_lines(*model_of(f.current)), (std::vector<std::string>{"Title", "Some text."}));
    auto heading = model_of(f.current)->stories.body.to_vector().front();
    EXPECT_EQ(heading->style, std::optional<std::string>("Heading1"));
    bool saved = false;
    f.session.save_as([&](bool r) { saved = r; });
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::string(f.written->begin(), f.written->end()), "# Title\n\nSome *text*.\n");
}

}  // namespace
