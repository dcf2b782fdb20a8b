/*
 * Checks how sounds are decoded and played, and where opened URLs go. Small WAV and CAF files are
 * assembled byte by byte for the decoder; playback goes through the AudioServices functions and is
 * read back from a record of names and times. URLs enter through UIApplication and reach the
 * URLOpener, which records a handler for each one and then shows a notice, starts the desktop
 * browser or returns the URL to the application. The application, opener and notice are shared
 * objects, so several tests reset or restore them between steps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/clients/AudioServices.h"
#include "platform/clients/OutsideApplication.h"
#include "platform/clients/SystemNotice.h"
#include "platform/clients/SystemSounds.h"
#include "platform/clients/URLOpener.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UIWindow.h"
#include "tests/platform/clients/ClientsTestSupport.h"
#include "tests/support/TestEnvironment.h"

using clientstest::advance;
using yv::SystemSounds;
using yv::URLOpener;
using Handler = URLOpener::Handler;

namespace {
// Lowest byte first whatever the host's byte order: le(0x0102, 2) gives 02 01. n must not exceed
// 4, because shifting a 32-bit value by 32 is undefined.
std::string le(uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}
// Highest byte first: be(0x0102, 2) gives 01 02. The 64-bit parameter holds CAF chunk sizes and
// the bits of a double; n may be at most 8.
std::string be(uint64_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return s;
}
std::string wav(int bits, int channels, int rate, const std::string& data) {
    // These are the 16 bytes announced by the "fmt " size below. For 16-bit mono at 8000 the byte
    // rate is 8000 * 1 * 16 / 8 = 16000 and the block size 2.
    std::string fmt = le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
                      le(channels * bits / 8, 2) + le(bits, 2);
    // The LIST chunk has an odd length of 3 and therefore a padding byte that its size does not
    // count. A decoder that doesn't skip both never finds "data".
    std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "LIST" + le(3, 4) + "abc" +
                       std::string(1, '\0') + "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
    return "RIFF" + le(static_cast<uint32_t>(body.size()), 4) + body;
}
// Always mono at 8000. In flags, 1 stands for floats and 2 for little-endian; 0 is big-endian
// integers. A dataSize of -2 is a marker of this helper: it writes the real size, which includes
// the 4-byte edit count, so two 16-bit samples give 8. Any other value is written as it is, and -1
// means the data runs to the end of the file.
std::string caf(uint32_t flags, int bits, const std::string& data, int64_t dataSize = -2) {
    double rate = 8000;
    uint64_t rateBits;
    // CAF stores the rate as a big-endian double, so its bits are copied into an integer that be()
    // can split.
    std::memcpy(&rateBits, &rate, 8);
    std::string desc = be(rateBits, 8) + "lpcm" + be(flags, 4) + be(bits / 8, 4) + be(1, 4) + be(1, 4) + be(bits, 4);
    return "caff" + be(1, 2) + be(0, 2) + "desc" + be(desc.size(), 8) + desc + "data" +
           be(static_cast<uint64_t>(dataSize == -2 ? static_cast<int64_t>(data.size() + 4) : dataSize), 8) + be(0, 4) +
           data;
}
}  // namespace

TEST(SystemSounds, DecodingSoundFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int16_t> samples;  // empty: not a sound
        int channels;
    };
    const std::string two16 = le(0x0102, 2) + le(0xFFFE, 2);  // 258, -2
    // 8-bit WAV samples are unsigned around 0x80, so 0x80 becomes 0 and 0xFF becomes (255 - 128) *
    // 256. The WAV cut at 30 bytes ends 10 bytes into its format fields; the CAF cut at 20 ends
    // right after the "desc" chunk's header. The chunk length 0xFFFFFFF0 would wrap in 32-bit
    // arithmetic: 20 + 0xFFFFFFF0 comes out as 4, back inside the file.
    const Case cases[] = {
        {"WAV 16-bit", wav(16, 1, 8000, two16), {258, -2}, 1},
        {"WAV 8-bit stereo", wav(8, 2, 8000, std::string("\x80\xFF", 2)), {0, 127 * 256}, 2},
        {"CAF big-endian", caf(0, 16, be(0x0102, 2) + be(0xFFFE, 2)), {258, -2}, 1},
        {"CAF little-endian", caf(2, 16, two16), {258, -2}, 1},
        {"CAF data to the end", caf(0, 16, be(5, 2), -1), {5}, 1},
        {"CAF floats", caf(1, 16, two16), {}, 0},
        {"WAV 24-bit", wav(24, 1, 8000, std::string(6, '\1')), {}, 0},
        {"WAV without samples", wav(16, 1, 8000, ""), {}, 0},
        {"WAV rate 0", wav(16, 1, 0, two16), {}, 0},
        {"truncated WAV", wav(16, 1, 8000, two16).substr(0, 30), {}, 0},
        {"truncated CAF", caf(0, 16, two16).substr(0, 20), {}, 0},
        {"chunk longer than the file", "RIFF" + le(100, 4) + "WAVE" + "junk" + le(0xFFFFFFF0u, 4), {}, 0},
        {"empty", "", {}, 0},
        {"text", "hello, not a sound", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pcm = SystemSounds::decode(c.bytes);
        // An empty sample list marks a refusal; the remaining checks would dereference a result
        // that isn't there.
        if (c.samples.empty()) {
            EXPECT_FALSE(pcm);
            continue;
        }
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->samples, c.samples);
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->sampleRate, 8000);
    }
}

TEST(SystemSounds, TheBundledToneAndVibrationAreRecorded) {
    const std::string tone = yv::Resources::pathFor("Tri-tone.caf");
    ASSERT_FALSE(tone.empty());
    const auto pcm = SystemSounds::decode(*yv::Files::read(tone));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 22050);
    // Half a second at 22050 is 11025 samples, and the tolerance allows about 1100 either way.
    EXPECT_NEAR(static_cast<double>(pcm->samples.size()) / pcm->sampleRate, 0.5, 0.05) << "a short sound";

    SystemSoundID sound = 99;
    EXPECT_EQ(AudioServicesCreateSystemSoundID(tone, &sound), kAudioServicesNoError);
    EXPECT_NE(sound, 0u);
    // Both start at 99, so the checks for 0 prove that a failed creation overwrites the id.
    SystemSoundID missing = 99, notSound = 99;
    EXPECT_NE(AudioServicesCreateSystemSoundID(yv::Sandbox::tmp() + "/none.caf", &missing), kAudioServicesNoError);
    EXPECT_EQ(missing, 0u);
    // This file exists but can't be decoded, and must fail just as the absent one does.
    yv::Files::writeAtomically(yv::Sandbox::tmp() + "/text.caf", "not a sound");
    EXPECT_NE(AudioServicesCreateSystemSoundID(yv::Sandbox::tmp() + "/text.caf", &notSound), kAudioServicesNoError);
    EXPECT_EQ(notSound, 0u);

    AudioServicesPlaySystemSound(sound);
    // Separates the two plays by one second, so the record shows their order and times.
    advance(1);
    AudioServicesPlaySystemSound(kSystemSoundID_Vibrate);
    AudioServicesPlayAlertSound(12345);  // unknown: nothing
    EXPECT_EQ(AudioServicesDisposeSystemSoundID(sound), kAudioServicesNoError);
    AudioServicesPlaySystemSound(sound);  // disposed: nothing
    EXPECT_NE(AudioServicesDisposeSystemSoundID(sound), kAudioServicesNoError);
    // The clock moved by exactly one second since the tone was played, so one second ago is its
    // start.
    const double t0 = testenv::clock()->now() - 1;
    // Exactly two entries: neither the unknown id nor the disposed sound may appear. The tone is
    // listed by file name, not by id.
    EXPECT_EQ(SystemSounds::shared().played(),
              (std::vector<SystemSounds::Played>{{"Tri-tone.caf", t0}, {"vibrate", t0 + 1}}));
    EXPECT_EQ(SystemSounds::shared().liveSounds(), 0u);
}

TEST(URLOpener, WhatTheDeviceDoesWithEachURL) {
    struct Case {
        std::string url;
        bool canOpen;
        Handler handler;
        std::string notice;
    };
    // Schemes match in any letter case, but the notice repeats the URL as given. Phone, message
    // and mail notices drop the scheme and any slashes after it. The QQ row opens without any
    // setup, whereas WeChat has to be installed first.
    const Case cases[] = {
        {"http://127.0.0.1/a", true, Handler::Browser, "在浏览器中打开：http://127.0.0.1/a"},
        {"HTTPS://example.org", true, Handler::Browser, "在浏览器中打开：HTTPS://example.org"},
        {"tel:10086", true, Handler::Phone, "拨打电话：10086"},
        {"telprompt://400-800-1234", true, Handler::Phone, "拨打电话：400-800-1234"},
        {"sms:10086", true, Handler::Messages, "发送短信：10086"},
        {"mailto:help@example.org", true, Handler::Mail, "写邮件：help@example.org"},
        {"itms-apps://itunes.apple.com/app/id1", true, Handler::AppStore,
         "打开 App Store：itms-apps://itunes.apple.com/app/id1"},
        {"mqqapi://card/show_pslcard?uin=1", true, Handler::QQ, "打开 QQ：mqqapi://card/show_pslcard?uin=1"},
        {"weixin://", false, Handler::None, ""},  // WeChat is not installed
        {"unknownapp://x", false, Handler::None, ""},
        {"no scheme at all", false, Handler::None, ""},
        {":empty", false, Handler::None, ""},
        {"", false, Handler::None, ""},
    };
    auto app = UIApplication::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Without this, a refused URL would still show the previous row's notice instead of none.
        yv::SystemNotice::resetForTesting();
        EXPECT_EQ(app->canOpenURL(c.url), c.canOpen);
        EXPECT_EQ(app->openURL(c.url), c.canOpen);
        // Refused URLs are recorded as well, with Handler::None.
        EXPECT_EQ(URLOpener::shared().record().back(), (URLOpener::Opened{c.url, c.handler}));
        EXPECT_EQ(yv::SystemNotice::current(), c.notice);
    }
    // Each row called canOpenURL and openURL, so one entry per row shows that merely asking leaves
    // no record.
    EXPECT_EQ(URLOpener::shared().record().size(), std::size(cases));
    EXPECT_EQ(app->openedURLs().size(), std::size(cases));
    app->openURL("tel:10010");
    auto notice = yv::SystemNotice::window();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->frame(), CGRectMake(0, yv::StatusBar::kHeight, 320, 20)) << "under the status bar's band";
    app->setStatusBarHidden(true);
    app->openURL("tel:10010");
    // This is the window obtained before the status bar was hidden, so the existing notice has to
    // move.
    EXPECT_EQ(notice->frame(), CGRectMake(0, 0, 320, 20)) << "at the top without a status bar";
    // The application object is shared, so the status bar is put back.
    app->setStatusBarHidden(false);
    EXPECT_GT(notice->windowLevel(), UIWindowLevelStatusBar);
    EXPECT_FALSE(notice->isKeyWindow()) << "typing stays where it was";
    advance(yv::SystemNotice::kDuration);
    EXPECT_EQ(yv::SystemNotice::current(), "") << "the notice goes";

    // The same URL was refused in the table; installing WeChat is all that changes the result.
    yv::OutsideApplication::setInstalled(yv::OutsideApplication::App::WeChat, true);
    EXPECT_TRUE(app->canOpenURL("weixin://"));
}

TEST(URLOpener, TheDesktopBrowserOnlyInTheWindow) {
    auto app = UIApplication::sharedApplication();
    std::vector<std::string> launched;
    // Captures a local by reference, so it must not stay installed beyond this test; the second
    // assignment below replaces it.
    URLOpener::shared().launchBrowser = [&](const std::string& url) {
        launched.push_back(url);
        return true;
    };
    EXPECT_TRUE(app->openURL("https://example.org/a"));
    EXPECT_TRUE(launched.empty()) << "headless: a notice instead";
    app->setRunsInWindow(true);
    // Removes the notice left by the first URL, so the later check sees only what came after.
    yv::SystemNotice::resetForTesting();
    EXPECT_TRUE(app->openURL("https://example.org/b"));
    // Running in a window affects web addresses only: a phone number still gives a notice and
    // never reaches launchBrowser.
    EXPECT_TRUE(app->openURL("tel:10086"));
    EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/b"}));
    EXPECT_EQ(yv::SystemNotice::current(), "拨打电话：10086");
    // A browser that does not start: the notice shows instead.
    URLOpener::shared().launchBrowser = [](const std::string&) { return false; };
    EXPECT_TRUE(app->openURL("https://example.org/c"));
    EXPECT_EQ(yv::SystemNotice::current(), "在浏览器中打开：https://example.org/c");
}

TEST(URLOpener, TheApplicationsOwnSchemeComesBackToIt) {
    auto delegate = clientstest::launchedApplication();
    auto app = UIApplication::sharedApplication();
    EXPECT_TRUE(app->openURL("yovena://qudetail?qid=12"));
    EXPECT_TRUE(delegate->openedURLs.empty()) << "later, not during the call";
    // The URL was queued by openURL; running the due work delivers it, with the application itself
    // as the source.
    advance(0);
    EXPECT_EQ(delegate->openedURLs, (std::vector<std::string>{"yovena://qudetail?qid=12"}));
    EXPECT_EQ(delegate->lastSource, yv::BundleInfo::main().bundleIdentifier);
}

TEST(URLOpener, XdgOpenGetsTheAddressAsOneArgumentWithoutAShell) {
    // A stand-in xdg-open on PATH that writes its arguments into a pipe the test reads.
    const std::string bin = yv::Sandbox::tmp() + "/bin";
    std::filesystem::create_directories(bin);
    const std::string fifo = yv::Sandbox::tmp() + "/args";
    // A named pipe lets the test wait for the script's output instead of polling for a file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        // The inner scope closes the stream before the script is run. Otherwise its text might not
        // be written yet, and Linux refuses to execute a file that is open for writing.
        std::ofstream script(bin + "/xdg-open");
        // Prints the number of arguments and the first one, so a single intact argument reads as
        // "1|" followed by the address.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << fifo << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    // The old value is kept to restore later; the new directory goes in front so that this
    // xdg-open is found first.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    // A shell would expand the $(...), ${IFS} and backticks and split at & and ;. The text would
    // then arrive changed, or a file named pwned would appear.
    const std::string url = "https://example.org/a?q=$(touch${IFS}pwned)&b=`id`;exit";
    std::string received;
    bool done = false;
    // Opening a pipe for reading blocks until someone opens it for writing, so on the main thread
    // it would prevent the launch below.
    yv::runInBackground([&] {
        std::ifstream in(fifo);  // blocks until the script writes
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The result is handed to the main run loop, so received and done are touched by the main
        // thread only and need no lock. The text is captured by copy because the background
        // function ends first.
        yv::RunLoop::main().post([&, text] {
            received = text;
            done = true;
        });
    });
    const bool started = URLOpener::launchWithXdgOpen(url);
    if (!started) {  // unblock the reader before failing
        std::ofstream(fifo) << "";
    }
    EXPECT_TRUE(started);
    EXPECT_TRUE(yv::RunLoop::main().runUntil([&] { return done; }, 30));
    // The background function refers to locals of this test, so it must be finished before they
    // go.
    yv::waitForBackgroundWork();
    ::setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(received, "1|" + url);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(yv::Sandbox::tmp() + "/pwned"));

    // Refused are schemes other than web addresses, addresses containing a space or line break,
    // and "-h", which xdg-open would take for an option.
    for (const std::string& refused :
         std::vector<std::string>{"file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://a\nb", "-h"})
        EXPECT_FALSE(URLOpener::launchWithXdgOpen(refused)) << refused;
}

TEST(SystemSounds, MP3SoundsDecodeAndBrokenOnesDoNot) {
    const std::string page = yv::Files::read(yv::Resources::pathFor("pageSound.mp3")).value_or("");
    ASSERT_FALSE(page.empty());
    const auto pcm = SystemSounds::decode(page);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 22050);
    EXPECT_EQ(pcm->channels, 1);
    // The encoder pads a little at both ends.
    EXPECT_NEAR(static_cast<double>(pcm->samples.size()) / pcm->sampleRate, 0.35, 0.1);
    // A decoder could return the right length filled with zeros; a peak above 1000, out of 32767,
    // rules that out.
    EXPECT_GT(*std::max_element(pcm->samples.begin(), pcm->samples.end()), 1000) << "not silence";

    // Each of these begins like an MP3 file, so recognizing the first bytes is not enough: without
    // a complete frame to decode, the result must be empty.
    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"a tag and nothing else", "ID3" + std::string(40, '\0')},
        {"a frame sync and garbage", std::string("\xFF\xFB", 2) + std::string(600, 'x')},
        {"the first bytes of a real file", page.substr(0, 60)},
    };
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SystemSounds::decode(c.bytes));
    }
}
