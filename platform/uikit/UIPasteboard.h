#pragma once
// The general pasteboard: the one text that copy, cut and paste share across the application.
// The text lives in a backend: in memory by default (tests install their own), the desktop's
// clipboard in the window mode. Main thread only.
#include <memory>
#include <optional>
#include <string>

namespace yv {
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // The text on the clipboard, or nothing when it holds none.
    virtual std::optional<std::string> text() = 0;
    virtual void setText(const std::string& text) = 0;
};
}  // namespace yv

class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    std::optional<std::string> string() const;
    void setString(const std::string& text);

    // Puts the text in `backend` from now on; null goes back to a fresh in-memory one.
    static void setBackend(std::shared_ptr<yv::ClipboardBackend> backend);

private:
    UIPasteboard() = default;
};
