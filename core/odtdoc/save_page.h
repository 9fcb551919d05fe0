#pragma once
// What a save changes in styles.xml: the page layouts of sections whose page size or margins
// changed, and the headers and footers (refusing what cannot be written: removing one, a second
// default one, one without a master page).
#include "odf/side_parts.h"
#include "odtdoc/render_context.h"

namespace oru::odtdoc {

// Raises FormatError for a section change other than page size, margins, headers and footers.
void checkSections(const model::Document& doc, const Origin& origin);

// Writes the changed page sizes and margins into the page layouts of their master pages.
void updatePageLayouts(const model::Document& doc, const Origin& origin, odf::Styles& styles, xml::Document& x);

// Header and footer stories: refusals, new default ones inserted into their master page (with the
// page layout's header or footer style), and changed ones rendered. Adds the content to render to
// out.headerFooters.
void updateHeaderFooters(RenderContext& ctx, odt::OdtDocument& out, odf::Styles& styles);

// Whether any header or footer story is not the very list opened.
bool sideStoriesChanged(const model::Document& doc, const Origin& origin);

}  // namespace oru::odtdoc
