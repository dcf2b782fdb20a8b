// Fuzzes the markup parser of the rich-text page: the input is markup text; one parser reads it
// and then its second half (the style and the picture records carry over from one text to the
// next, as on a page), and both results are laid out as the page lays them out. Beyond "no
// crash, no sanitizer report":
// - every picture record points at the space the parser reserved for it: a " " inside the text
//   whose run has a run delegate of the record's size;
// - the records of the second text come after those of the first.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/widgets/MarkupParser.h"
#include "fuzz/FuzzSupport.h"
#include "platform/graphics/CTFramesetter.h"
#include "platform/graphics/NSAttributedString.h"

namespace {
void checkPictures(const MarkupParser& parser, size_t first, const NSAttributedString& text) {
    for (size_t i = first; i < parser.images.size(); ++i) {
        const auto& picture = parser.images[i];
        YV_FUZZ_CHECK(picture.location >= 0 && static_cast<uint64_t>(picture.location) < text.length(),
                      std::to_string(picture.location) + " of " + std::to_string(text.length()));
        const size_t at = text.byteOffset(static_cast<uint64_t>(picture.location));
        YV_FUZZ_CHECK(at < text.string().size() && text.string()[at] == ' ',
                      "picture at " + std::to_string(picture.location) + " (byte " + std::to_string(at) + ") of " +
                          std::to_string(text.length()) + " units: " + text.string());
        const auto attributes = text.attributesAtIndex(static_cast<uint64_t>(picture.location));
        YV_FUZZ_CHECK(attributes.runDelegate != nullptr, std::to_string(picture.location));
        YV_FUZZ_CHECK(attributes.runDelegate->width() == static_cast<double>(picture.width) &&
                          attributes.runDelegate->ascent() == static_cast<double>(picture.height),
                      picture.fileName);
    }
}

void layOut(const NSAttributedString& text) {
    auto setter = CTFramesetter::createWithAttributedString(text);
    const CGSize size = setter->suggestFrameSizeWithConstraints({0, 0}, CGSizeMake(300, 0));
    setter->createFrame({0, 0}, CGRectMake(0, 0, 300, size.height));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string markup(reinterpret_cast<const char*>(data), size);
    // The second text is the input's second half (which may begin inside a character), read with
    // what the whole left.
    const std::string second = markup.substr(size / 2);
    auto parser = std::make_shared<MarkupParser>();
    const auto one = parser->attrStringFromMarkup(markup);
    checkPictures(*parser, 0, one);
    const size_t before = parser->images.size();
    const auto two = parser->attrStringFromMarkup(second);
    checkPictures(*parser, before, two);
    layOut(one);
    layOut(two);
    return 0;
}
