// The default look of HTML elements (the user agent's style sheet), after the rendering
// section of the HTML standard.
namespace yv::html_internal {
// The lowest layer of style for HTML elements, as one raw string of CSS text. Order matters
// between rules of equal weight: li is listed as a block in the first rule and becomes a list item
// only because a later rule says so. The nested list rule instead wins over the plain ul rule by
// its more specific selector. Margins in em follow the element's own font size, so under a 16px
// parent an h1 is 32px with margins of 21.44px. The extern gives the const array external linkage,
// without which other source files could not link to it.
extern const char kDefaultStyleSheet[] = R"CSS(
html, address, blockquote, body, center, div, dl, dd, dt, fieldset, form, frameset, h1, h2, h3, h4, h5, h6,
hr, menu, ol, p, pre, ul, li, section, article, header, footer, nav, aside, main, figure, figcaption,
details, summary, hgroup, legend { display: block; }
head, script, style, title, meta, link, noscript, template, base, area, datalist, param { display: none; }
body { margin: 8px; }
p, dl, multicol { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin: 1em 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
ul, ol, menu { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a:link { color: #0000ee; text-decoration: underline; }
pre, xmp, listing, plaintext { white-space: pre; margin-top: 1em; margin-bottom: 1em; }
pre, tt, code, kbd, samp { font-family: monospace; }
center { text-align: center; }
small, sub, sup { font-size: smaller; }
big { font-size: larger; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
hr { margin: 0.5em auto; border-style: inset; border-width: 1px; border-color: #c0c0c0; height: 0; }
br { display: block; }
img { display: inline-block; }
iframe { display: inline-block; width: 300px; height: 150px; border: 2px inset #c0c0c0; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
caption { display: table-caption; text-align: center; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
col { display: table-column; }
colgroup { display: table-column-group; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
input, button, select, textarea { display: inline-block; }
)CSS";
}  // namespace yv::html_internal
