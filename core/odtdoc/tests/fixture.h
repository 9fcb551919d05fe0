#pragma once
// Small ODT packages built in memory for the adapter's tests: a content.xml body with optional
// automatic styles, a styles.xml with optional named styles, automatic styles, master pages and
// default styles, meta.xml, and extra parts such as pictures.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "model/document.h"
#include "odtdoc/odtdoc.h"
#include "odtdoc/origin.h"

namespace oru::odtdoc::test {

struct Fixture {
    std::string body;        // inside office:text
    std::string autoStyles;  // inside office:automatic-styles of content.xml
    // styles.xml: when all four are empty and withStyles is false, the package has no styles.xml.
    std::string styles;         // inside office:styles (named and default styles, list styles)
    std::string stylesAuto;     // inside office:automatic-styles of styles.xml (page layouts, ...)
    std::string masterStyles;   // inside office:master-styles
    bool withStyles = false;
    std::string meta;  // inside office:meta; empty: no meta.xml
    std::vector<std::pair<std::string, Bytes>> parts;  // further parts (pictures)
};

// The XML of the parts and the whole package.
std::string contentXml(const Fixture& f);
std::string stylesXml(const Fixture& f);
Bytes package(const Fixture& f);

// A package with only this body.
inline Bytes bodyPackage(const std::string& body) {
    Fixture f;
    f.body = body;
    return package(f);
}

// A page layout "pm1" (21cm x 29.7cm, margins 2cm) and a master page "Standard" using it, with
// the given header and footer contents (none when empty).
Fixture withStandardPage(Fixture f, const std::string& header = {}, const std::string& footer = {});

// The bytes of a tiny PNG picture.
Bytes tinyPng();

// UTF-8 text of a paragraph's text inlines (breaks as \t and \n, other inlines as U+FFFC).
std::string textOf(const model::Block& paragraph);
// The blocks of a story.
std::vector<model::BlockPtr> blocksOf(const model::Document& doc, const std::string& path = "body");

}  // namespace oru::odtdoc::test
