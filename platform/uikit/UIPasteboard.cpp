/*
 * Passes pasteboard text to one process-wide backend, so the board object holds no text itself and
 * a change of backend affects it at once.
 */
#include "platform/uikit/UIPasteboard.h"

namespace {
class MemoryClipboard : public yv::ClipboardBackend {
public:
    std::optional<std::string> text() override { return text_; }
    void setText(const std::string& text) override { text_ = text; }

private:
    std::optional<std::string> text_;
};

std::shared_ptr<yv::ClipboardBackend>& pasteboardBackend() {
    // Allocated once and left undeleted, so it outlasts static destruction at exit.
    static auto* backend = new std::shared_ptr<yv::ClipboardBackend>(std::make_shared<MemoryClipboard>());
    return *backend;
}
}  // namespace

UIPasteboard& UIPasteboard::generalPasteboard() {
    static auto* board = new UIPasteboard();
    return *board;
}

std::optional<std::string> UIPasteboard::string() const { return pasteboardBackend()->text(); }

void UIPasteboard::setString(const std::string& text) { pasteboardBackend()->setText(text); }

void UIPasteboard::setBackend(std::shared_ptr<yv::ClipboardBackend> backend) {
    // The new backend starts with its own content; the old text isn't copied over.
    pasteboardBackend() = backend ? std::move(backend) : std::make_shared<MemoryClipboard>();
}
