// The built-in catalogues: the key table of the interface (how many texts each group holds), the
// two languages agreeing key for key and placeholder for placeholder, complete plural entries,
// the texts quoted verbatim for both languages, and the typography of each language.
#include "i18n/catalog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/messages.h"

namespace {

using oru::i18n::builtin_catalogs;
using oru::i18n::CatalogNode;

// Group and number of texts, in catalogue order.
const std::vector<std::pair<std::string, int>> kGroups = {
    {"app", 3},
    {"editor", 5},
    {"island", 13},
    {"menu", 8},
    {"cmd", 83},
    {"color", 8},
    {"highlight", 7},
    {"toolbar", 2},
    {"palette", 5},
    {"panel", 64},
    {"styleNew", 10},
    {"note", 3},
    {"comment", 19},
    {"change", 19},
    {"zoom", 7},
    {"status", 12},
    {"pages", 1},
    {"image", 2},
    {"link", 9},
    {"doc", 1},
    {"start", 12},
    {"docbar", 4},
    {"file", 2},
    {"value", 2},
    {"style", 16},
    {"dialog", 1},
    {"notice", 3},
    {"open", 13},
    {"save", 4},
    {"ask", 9},
    {"find", 12},
    {"details", 20},
    {"keys", 7},
    {"keep", 4},
    {"format", 4},
    {"loss", 44},
    {"leftout", 2},
    {"recovered", 3},
    {"prefs", 10},
    {"pwa", 5},
    {"help", 3},
    {"about", 21},
    {"more", 4},
    {"announce", 6},
};

// Copies the texts into a std::map for key lookup. The tests' operator[] then yields an empty
// string for a missing key, so the comparison fails instead of throwing.
std::map<std::string, std::string> texts_of(const std::string& lang) {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : builtin_catalogs().at(lang).texts()) out[k] = v;
    return out;
}

// Collects the names between each '{' and the next '}'. A multiset keeps repeats, so "{a} {b} {a}"
// gives {a, a, b}, and a '{' with no closing '}' ends the scan.
std::multiset<std::string> placeholders(const std::string& text) {
    std::multiset<std::string> out;
    std::size_t i = 0;
    while ((i = text.find('{', i)) != std::string::npos) {
        auto j = text.find('}', i);
        if (j == std::string::npos) break;
        out.insert(text.substr(i + 1, j - i - 1));
        i = j + 1;
    }
    return out;
}

// Exactly two catalogues must exist, and they must be "en" and "fr".
TEST(Catalog, HasBothLanguagesAndOnlyThem) {
    const auto& cats = builtin_catalogs();
    ASSERT_EQ(cats.size(), 2u);
    EXPECT_TRUE(cats.count("en"));
    EXPECT_TRUE(cats.count("fr"));
}

// Checks the table itself first (44 groups, 492 texts). Then, per language, the root's children
// must match the groups in order, and each group's texts are counted by key prefix.
TEST(Catalog, GroupsHoldTheListedNumberOfTexts) {
    int total = 0;
    for (auto& [group, count] : kGroups) total += count;
    EXPECT_EQ(kGroups.size(), 44u);
    EXPECT_EQ(total, 492);
    for (const char* lang : {"en", "fr"}) {
        SCOPED_TRACE(lang);
        const CatalogNode& root = builtin_catalogs().at(lang).root();
        ASSERT_EQ(root.children.size(), kGroups.size());
        for (std::size_t i = 0; i < kGroups.size(); ++i) {
            EXPECT_EQ(root.children[i].name, kGroups[i].first);
            std::size_t n = 0;
            for (auto& [key, text] : builtin_catalogs().at(lang).texts())
                n += key.rfind(kGroups[i].first + ".", 0) == 0;
            EXPECT_EQ(n, static_cast<std::size_t>(kGroups[i].second)) << kGroups[i].first;
        }
        EXPECT_EQ(builtin_catalogs().at(lang).texts().size(), 492u);
    }
}

// Equal sizes plus every English key found in French means the two key sets are identical.
// Placeholders are then compared as multisets per key.
TEST(Catalog, LanguagesHaveTheSameKeysAndPlaceholders) {
    auto en = texts_of("en"), fr = texts_of("fr");
    ASSERT_EQ(en.size(), fr.size());
    for (auto& [key, text] : en) {
        auto it = fr.find(key);
        ASSERT_NE(it, fr.end()) << "missing in French: " << key;
        EXPECT_EQ(placeholders(text), placeholders(it->second)) << key;
        EXPECT_FALSE(text.empty()) << key;
        EXPECT_FALSE(it->second.empty()) << key;
    }
}

// Walks the catalogue tree depth first, building dotted paths for the failure messages. A node
// counts as a plural entry when it has a text child named "one" or "other", and it must then have
// both.
void check_plurals(const CatalogNode& n, const std::string& path, int& found) {
    if (n.is_text) return;
    bool one = false, other = false;
    for (auto& c : n.children) {
        one = one || (c.name == "one" && c.is_text);
        other = other || (c.name == "other" && c.is_text);
        check_plurals(c, path.empty() ? c.name : path + "." + c.name, found);
    }
    if (one || other) {
        ++found;
        EXPECT_TRUE(one && other) << path << " lacks a plural form";
    }
}

TEST(Catalog, PluralEntriesHaveOneAndOther) {
    for (const char* lang : {"en", "fr"}) {
        int found = 0;
        check_plurals(builtin_catalogs().at(lang).root(), "", found);
        // Beyond the tree shape, tn with count 2 must give a text and not fall back to returning
        // the key.
        EXPECT_EQ(found, 5) << lang;  // status.words, change.accepted/rejected/refused, more.waiting
        oru::i18n::Messages m({lang, "en", nullptr});
        for (const char* key : {"status.words", "change.accepted", "change.rejected", "change.refused", "more.waiting"})
            EXPECT_NE(m.tn(key, 2, {{"name", "x"}}), key) << lang << " " << key;
    }
}

struct Quoted {
    const char* key;
    const char* en;
    const char* fr;
};

// The texts given word for word in both languages.
const Quoted kQuoted[] = {
    {"doc.untitled", "Untitled", "Sans titre"},
    {"ask.unsaved", "“{name}” has changes that are not saved. Discard them?",
     "«\u00a0{name}\u00a0» a des modifications non enregistrées. Les abandonner\u202f?"},
    {"ask.losses", "Saving “{name}” will not keep: {list}.",
     "L’enregistrement de «\u00a0{name}\u00a0» ne conservera pas\u00a0: {list}."},
    {"ask.copyLosses", "Saving a copy as {format} will not keep: {list}.",
     "Enregistrer une copie en {format} ne gardera pas\u00a0: {list}."},
    {"open.error.size", "“{name}” is larger than 100 MB.", "«\u00a0{name}\u00a0» dépasse 100\u202fMo."},
    {"open.error.damaged", "“{name}” could not be read: it may be damaged.",
     "«\u00a0{name}\u00a0» n’a pas pu être lu\u00a0: il est peut-être endommagé."},
    {"save.error.unsaveable", "“{name}” cannot be saved: it was not opened from a file.",
     "«\u00a0{name}\u00a0» ne peut pas être enregistré\u00a0: il n’a pas été ouvert depuis un fichier."},
    {"loss.name", "“{name}”", "«\u00a0{name}\u00a0»"},
    {"loss.style", "the paragraph styles {names} (their paragraphs as Normal text)",
     "les styles de paragraphe {names} (leurs paragraphes en texte normal)"},
    {"loss.encoding", "the Windows-1252 encoding (written as UTF-8)", "l’encodage Windows-1252 (écrit en UTF-8)"},
    {"format.txt", "text", "texte"},
    {"leftout.text", "Opening “{name}” did not keep: {list}.",
     "L’ouverture de «\u00a0{name}\u00a0» n’a pas gardé\u00a0: {list}."},
    {"recovered.text", "Recovered unsaved changes to “{name}”.",
     "Modifications non enregistrées de «\u00a0{name}\u00a0» récupérées."},
    {"status.words.one", "{count} word", "{count} mot"},
    {"status.words.other", "{count} words", "{count} mots"},
    {"change.accepted.one", "{count} change accepted", "{count} modification acceptée"},
    {"change.accepted.other", "{count} changes accepted", "{count} modifications acceptées"},
    {"more.waiting.one", "{count} more file waits: {name}", "{count} autre fichier attend\u00a0: {name}"},
    {"more.waiting.other", "{count} more files wait, next: {name}",
     "{count} autres fichiers attendent, le suivant\u00a0: {name}"},
    {"zoom.percent", "{n}%", "{n}\u00a0%"},
    {"details.kb", "{n} KB", "{n}\u00a0Ko"},
    {"details.mb", "{n} MB", "{n}\u00a0Mo"},
    {"status.downloadNote", "This browser cannot write back to the file: each save downloads a copy.",
     "Ce navigateur ne peut pas réécrire le fichier\u00a0: chaque enregistrement télécharge une copie."},
    {"keys.or", " or ", " ou "},
    {"start.private", "Your file stays on this device.", "Votre fichier reste sur cet appareil."},
    {"app.title", "ORU Writer", "ORU Writer"},
    {"help.title", "ORU Writer — Help", "ORU Writer — Aide"},
    {"about.title", "About ORU Writer", "À propos d’ORU Writer"},
    {"cmd.about", "About ORU Writer", "À propos d’ORU Writer"},
    {"image.error.size", "This image is larger than 20 MB.", "Cette image dépasse 20\u202fMo."},
};

// A key missing from the catalogue reads as "" through operator[], so it fails here like a wrong
// text.
TEST(Catalog, QuotedTextsAreWordForWord) {
    auto en = texts_of("en"), fr = texts_of("fr");
    for (const auto& q : kQuoted) {
        EXPECT_EQ(en[q.key], q.en) << q.key;
        EXPECT_EQ(fr[q.key], q.fr) << q.key;
    }
}

// English texts quoted by the other parts of the interface: errors by reason, loss phrases, the
// questions of the session.
TEST(Catalog, EnglishTextsOfTheSessionAreThoseItShows) {
    // These texts are checked for English only; the French typography test covers their French
    // forms.
    auto en = texts_of("en");
    const std::pair<const char*, const char*> rows[] = {
        {"open.error.empty", "“{name}” is empty."},
        {"open.error.legacy", "“{name}” is an old Word document (.doc): save it as DOCX in Word first."},
        {"open.error.rtf", "“{name}” is an RTF file: ORU Writer opens DOCX and ODT documents."},
        {"open.error.package", "“{name}” is neither a DOCX nor an ODT document."},
        {"open.error.unknown", "“{name}” is not a DOCX or ODT document."},
        {"open.error.read", "“{name}” could not be read from the device."},
        {"save.error.write", "“{name}” could not be written."},
        {"save.error.rename", "“{name}” could not be renamed."},
        {"ask.unsavedTitle", "Unsaved changes"},
        {"ask.discard", "Discard changes"},
        {"ask.lossTitle", "Some content will not be kept"},
        {"ask.saveAnyway", "Save anyway"},
        {"ask.saveCopy", "Save the copy"},
        {"status.copySaved", "Copy saved: {name}"},
        {"loss.sideKinds", "first-page and even-page headers and footers"},
        {"loss.emphasis", "bold, italic or strikethrough where Markdown cannot mark it"},
        {"loss.island.note", "note references"},
        {"loss.island.object", "objects"},
        {"format.md", "Markdown"},
    };
    // A missing key reads as "" and fails the comparison.
    for (auto& [key, text] : rows) EXPECT_EQ(en[key], text) << key;
}

// True when the bytes just before i are exactly `what`; the size check keeps i - what.size() from
// wrapping below zero.
bool preceded_by(const std::string& s, std::size_t i, const std::string& what) {
    return i >= what.size() && s.compare(i - what.size(), what.size(), what) == 0;
}

// Scans the UTF-8 bytes. A colon needs a no-break space before it, and '?' and ';' need a narrow
// no-break space.
TEST(Catalog, FrenchFollowsFrenchTypography) {
    const std::string nbsp = "\u00a0", nnbsp = "\u202f";
    for (auto& [key, text] : texts_of("fr")) {
        SCOPED_TRACE(key + ": " + text);
        EXPECT_EQ(text.find('\''), std::string::npos) << "straight apostrophe";
        EXPECT_EQ(text.find('"'), std::string::npos) << "straight quotes";
        EXPECT_EQ(text.find("“"), std::string::npos) << "English quotes";
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == ':') {
                EXPECT_TRUE(preceded_by(text, i, nbsp)) << "colon at " << i;
            }
            if (c == '?' || c == ';') {
                EXPECT_TRUE(preceded_by(text, i, nnbsp)) << c << " at " << i;
            }
        }
        // "«" is two bytes in UTF-8, so the no-break space (also two bytes) must start at i + 2.
        for (std::size_t i = text.find("«"); i != std::string::npos; i = text.find("«", i + 1))
            EXPECT_EQ(text.compare(i + 2, 2, nbsp), 0) << "after « at " << i;
        for (std::size_t i = text.find("»"); i != std::string::npos; i = text.find("»", i + 1))
            EXPECT_TRUE(preceded_by(text, i, nbsp)) << "before » at " << i;
        for (const char* unit : {"%", "Ko", "Mo"}) {
            std::string u = unit;
            for (std::size_t i = text.find(u); i != std::string::npos; i = text.find(u, i + 1)) {
                std::size_t end = i + u.size();
                // Bytes are cast to unsigned char because isalpha on a negative char, which UTF-8
                // bytes can be, is undefined.
                bool word_goes_on = end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]));
                if (word_goes_on || i == 0 || std::isalpha(static_cast<unsigned char>(text[i - 1]))) continue;
                EXPECT_TRUE(preceded_by(text, i, nbsp) || preceded_by(text, i, nnbsp)) << unit << " at " << i;
            }
        }
    }
}

// English texts use no straight double quotes. An opening curly quote and a closing one appear
// together or not at all, and the first opening one comes before the first closing one.
TEST(Catalog, EnglishQuotesNamesWithCurlyQuotes) {
    for (auto& [key, text] : texts_of("en")) {
        EXPECT_EQ(text.find('"'), std::string::npos) << key;
        auto open = text.find("“"), close = text.find("”");
        EXPECT_EQ(open == std::string::npos, close == std::string::npos) << key;
        if (open != std::string::npos) {
            EXPECT_LT(open, close) << key;
        }
    }
}

// The built-in JSON must equal the source file byte for byte. The file is read in binary mode so
// that line endings are not translated, and the test is skipped when ORU_SOURCE_DIR is not set.
TEST(Catalog, BuiltInDataIsTheSourceFile) {
    const char* root = std::getenv("ORU_SOURCE_DIR");
    if (!root) GTEST_SKIP() << "ORU_SOURCE_DIR is not set";
    std::ifstream in(std::string(root) + "/core/i18n/messages.json", std::ios::binary);
    ASSERT_TRUE(in) << "messages.json not found";
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), std::string(oru::i18n::builtin_catalog_json()));
}

}  // namespace
