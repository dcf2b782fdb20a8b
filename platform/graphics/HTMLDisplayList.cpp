#include "platform/graphics/HTMLDisplayList.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLWire.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace yv {
namespace {
constexpr double kListHuge = 1e8;

uint32_t packed(const UIColor& c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return byte(c.red) << 24 | byte(c.green) << 16 | byte(c.blue) << 8 | byte(c.alpha);
}

UIColor unpacked(uint32_t c) {
    return UIColor((c >> 24 & 255) / 255.0, (c >> 16 & 255) / 255.0, (c >> 8 & 255) / 255.0, (c & 255) / 255.0);
}

float single(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, -kListHuge, kListHuge)) : 0.0f; }

HTMLDisplayList::Item boxItem(HTMLDisplayList::Op op, const CGRect& r) {
    HTMLDisplayList::Item item;
    item.op = op;
    item.x = single(r.origin.x);
    item.y = single(r.origin.y);
    item.w = single(r.size.width);
    item.h = single(r.size.height);
    return item;
}

CGRect boxOf(const HTMLDisplayList::Item& item) { return CGRectMake(item.x, item.y, item.w, item.h); }

// Whether an item's box (a line's, with its width) lies outside the clip.
bool outside(const HTMLDisplayList::Item& item, const CGRect& clip) {
    double x0 = std::min<double>(item.x, item.x + item.w), x1 = std::max<double>(item.x, item.x + item.w);
    double y0 = std::min<double>(item.y, item.y + item.h), y1 = std::max<double>(item.y, item.y + item.h);
    const double slack =
        item.op == HTMLDisplayList::Op::Line || item.op == HTMLDisplayList::Op::StrokeRect ? std::abs(item.b) + 1 : 1;
    return x1 + slack < clip.origin.x || y1 + slack < clip.origin.y || x0 - slack > CGRectGetMaxX(clip) ||
           y0 - slack > CGRectGetMaxY(clip);
}
}  // namespace

uint32_t HTMLDisplayList::intern(std::string s) {
    strings_.push_back(std::move(s));
    return static_cast<uint32_t>(strings_.size() - 1);
}

void HTMLDisplayList::save() { add(Item{Op::Save}); }
void HTMLDisplayList::restore() { add(Item{Op::Restore}); }

void HTMLDisplayList::translate(double dx, double dy) {
    Item item{Op::Translate};
    item.x = single(dx);
    item.y = single(dy);
    add(item);
}

void HTMLDisplayList::clip(const CGRect& r, double cornerRadius) {
    Item item = boxItem(Op::Clip, r);
    item.a = single(cornerRadius);
    add(item);
}

void HTMLDisplayList::fillRect(const CGRect& r, const UIColor& c, double cornerRadius) {
    Item item = boxItem(Op::FillRect, r);
    item.color = packed(c);
    item.a = single(cornerRadius);
    add(item);
}

void HTMLDisplayList::strokeRect(const CGRect& r, const UIColor& c, double lineWidth, double cornerRadius) {
    Item item = boxItem(Op::StrokeRect, r);
    item.color = packed(c);
    item.a = single(cornerRadius);
    item.b = single(lineWidth);
    add(item);
}

void HTMLDisplayList::fillEllipse(const CGRect& r, const UIColor& c) {
    Item item = boxItem(Op::FillEllipse, r);
    item.color = packed(c);
    add(item);
}

void HTMLDisplayList::line(CGPoint from, CGPoint to, const UIColor& c, double lineWidth) {
    Item item = boxItem(Op::Line, CGRectMake(from.x, from.y, to.x - from.x, to.y - from.y));
    item.color = packed(c);
    item.b = single(lineWidth);
    add(item);
}

void HTMLDisplayList::text(std::string text, const CGRect& box, double fontSize, bool bold, const UIColor& c) {
    Item item = boxItem(Op::Text, box);
    item.color = packed(c);
    item.a = single(fontSize);
    item.bold = bold;
    item.string = intern(std::move(text));
    add(item);
}

void HTMLDisplayList::picture(std::string url, const CGRect& dest) {
    Item item = boxItem(Op::Picture, dest);
    item.string = intern(std::move(url));
    add(item);
}

size_t HTMLDisplayList::byteSize() const {
    size_t n = items_.size() * sizeof(Item);
    for (const auto& s : strings_) n += s.size() + sizeof(uint32_t);
    return n;
}

void HTMLDisplayList::draw(Canvas& canvas, const CGRect& clip, const PictureLookup& pictureFor) const {
    // Where the list's origin lies in the clip's coordinates, for each save.
    std::vector<CGPoint> offsets;
    CGPoint offset{0, 0};
    std::map<std::pair<float, bool>, UIFontRef> fonts;
    for (const Item& item : items_) {
        switch (item.op) {
            case Op::Save:
                offsets.push_back(offset);
                canvas.save();
                continue;
            case Op::Restore:
                if (offsets.empty()) continue;
                offset = offsets.back();
                offsets.pop_back();
                canvas.restore();
                continue;
            case Op::Translate:
                offset.x += item.x;
                offset.y += item.y;
                canvas.translate(item.x, item.y);
                continue;
            case Op::Clip:
                canvas.clipToRect(boxOf(item), item.a);
                continue;
            default:
                break;
        }
        if (outside(item, CGRectOffset(clip, -offset.x, -offset.y))) continue;
        switch (item.op) {
            case Op::FillRect:
                canvas.fillRect(boxOf(item), unpacked(item.color), item.a);
                break;
            case Op::StrokeRect:
                canvas.strokeRect(boxOf(item), unpacked(item.color), item.b, item.a);
                break;
            case Op::FillEllipse:
                canvas.fillEllipse(boxOf(item), unpacked(item.color));
                break;
            case Op::Line:
                canvas.drawLine({item.x, item.y}, {item.x + item.w, item.y + item.h}, unpacked(item.color), item.b);
                break;
            case Op::Text: {
                if (item.a <= 0) break;
                UIFontRef& font = fonts[{item.a, item.bold}];
                if (!font) font = item.bold ? UIFont::boldSystemFontOfSize(item.a) : UIFont::systemFontOfSize(item.a);
                TextStyle style;
                style.font = font;
                style.numberOfLines = 1;
                canvas.drawText({TextRun{strings_[item.string], font, std::make_shared<UIColor>(unpacked(item.color))}},
                                CGRectMake(item.x, item.y, kListHuge, kListHuge), style);
                break;
            }
            case Op::Picture:
                if (pictureFor)
                    if (const UIImage* image = pictureFor(strings_[item.string])) canvas.drawImage(*image, boxOf(item));
                break;
            default:
                break;
        }
    }
    while (!offsets.empty()) {
        offsets.pop_back();
        canvas.restore();
    }
}

void HTMLDisplayList::serialize(std::string& out) const {
    htmlwire::Writer w(out);
    w.put<uint32_t>(static_cast<uint32_t>(items_.size()));
    w.putBytes(items_.data(), items_.size() * sizeof(Item));
    w.put<uint32_t>(static_cast<uint32_t>(strings_.size()));
    for (const auto& s : strings_) w.putString(s);
}

std::optional<HTMLDisplayList> HTMLDisplayList::parse(std::string_view& in) {
    htmlwire::Reader r(in);
    HTMLDisplayList list;
    const uint32_t items = r.get<uint32_t>();
    if (!r.ok() || items > r.left() / sizeof(Item)) return std::nullopt;
    list.items_.resize(items);
    r.getBytes(list.items_.data(), size_t(items) * sizeof(Item));
    const uint32_t strings = r.get<uint32_t>();
    if (!r.ok() || strings > r.left() / sizeof(uint32_t)) return std::nullopt;
    list.strings_.reserve(strings);
    for (uint32_t i = 0; i < strings && r.ok(); ++i) list.strings_.push_back(r.getString());
    if (!r.ok()) return std::nullopt;
    for (Item& item : list.items_) {
        if (item.op > Op::Picture) return std::nullopt;
        if ((item.op == Op::Text || item.op == Op::Picture) && item.string >= list.strings_.size()) return std::nullopt;
        for (float* v : {&item.x, &item.y, &item.w, &item.h, &item.a, &item.b})
            if (!std::isfinite(*v)) *v = 0;
    }
    return list;
}

}  // namespace yv
