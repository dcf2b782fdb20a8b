#pragma once
// Helpers of the demo service tests: an XML tree read with expat, the declared shape of every
// answer class (element names are property names, lists repeat without wrapper, "id" fills
// dataID) with a checker, a small loopback HTTP client that keeps the session cookies, and a
// bare connection for requests no well-behaved client makes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Locked.h"

namespace svctest {

struct Node {
    std::string name;
    std::map<std::string, std::string> attrs;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;

    const Node* child(const std::string& n) const;
    std::vector<const Node*> all(const std::string& n) const;
    // Text of a child element ("" when absent); "a/b/c" walks down first children.
    std::string at(const std::string& path) const;
    std::string id() const;
};

// Parses a document; nothing when it is not well-formed.
std::unique_ptr<Node> parseXML(const std::string& bytes);

// Problems of an answer against the declared shape of its class, e.g.
// "YVQuestionDetail.foo: no such property". Empty when the answer reads cleanly.
std::vector<std::string> shapeProblems(const Node& root, const std::string& answerClass);
bool knownClass(const std::string& answerClass);

struct Answer {
    int http = 0;
    std::string body;
    std::unique_ptr<Node> root;
    int status() const;  // the result record's status; -1 without one
    std::string message() const;
};

struct Part {
    Part(std::string n, std::string c, std::string f = "", std::string t = "")
        : name(std::move(n)), content(std::move(c)), filename(std::move(f)), contentType(std::move(t)) {}
    std::string name, content, filename, contentType;
};

class Client {
public:
    explicit Client(int port);
    // GET base + uri with the parameters (escaped like the application does).
    Answer get(const std::string& uri, const std::vector<std::pair<std::string, std::string>>& params = {},
               const std::string& prefix = "/front/");
    // A multipart form POST; `query` is appended to the address as it stands.
    Answer post(const std::string& uri, const std::vector<Part>& parts, const std::string& query = "");
    // Any request with a ready body and content type.
    Answer raw(const std::string& method, const std::string& path, const std::string& body,
               const std::string& contentType);
    // Signs in through the "login" exchange with the fields given; keeps the session cookies.
    Answer signIn(const std::vector<Part>& fields);
    void setCookies(const std::string& uid, const std::string& key);
    void signOut() { cookie_.clear(); }
    const std::string& uid() const { return uid_; }
    const std::string& key() const { return key_; }
    int port() const { return port_; }
    // Raw GET of any path (pictures, pages).
    std::pair<int, std::string> fetch(const std::string& path, std::string* contentType = nullptr);

private:
    int port_;
    std::string cookie_, uid_, key_;
};

// A bare loopback TCP connection, for requests that an HTTP client cannot make: partial, slow,
// over-long, pipelined. Every wait is bounded by `patience` (a socket time-out), so a test that
// waits for an answer that never comes fails instead of hanging.
class RawConnection {
public:
    explicit RawConnection(int port, const std::string& host = "127.0.0.1",
                           std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    bool connected() const { return fd_ >= 0; }

    // False when the server has closed or reset the connection.
    bool send(std::string_view bytes);
    // Sends up to `total` filler bytes ('a'); returns how many were sent before the server
    // refused more (closed, reset, or stopped reading for longer than the patience).
    size_t sendFiller(size_t total);

    struct Reply {
        int status = 0;
        std::map<std::string, std::string> headers;  // names in lower case
        std::string body;
        std::string header(const std::string& lowerName) const;
    };
    // The next answer (an interim "100 Continue" too); nothing when the connection ends or
    // `within` (at most the patience) passes first.
    std::optional<Reply> read(std::optional<std::chrono::milliseconds> within = std::nullopt);
    // Whether the server closes the connection within the patience; what arrives before is dropped.
    bool closedByServer();
    // Whether the connection is open right now, with nothing more to read.
    bool openAndQuiet() const;

private:
    int fd_ = -1;
    std::chrono::milliseconds patience_;
    std::string in_;
};

// Collects the lines the service logs (DemoServiceOptions::log), from whichever thread. The
// sink holds the lines weakly: lines a service's threads log after the capture is gone are
// dropped, so the capture may go before the service it was given to.
class LogCapture {
public:
    LogCapture();
    std::function<void(const std::string&)> sink() const;
    std::vector<std::string> lines() const;
    bool contains(const std::string& part) const;
    void clear();

private:
    using Lines = yv::Locked<std::vector<std::string>>;
    std::shared_ptr<Lines> lines_;
};

// One read request of the request catalogue and the class its answer is read into.
struct RequestCase {
    std::string uri;
    std::vector<std::pair<std::string, std::string>> params;
    std::string cls;
    bool signedIn = false;
};

// Ids of the demo content that the requests use, as earlier answers give them.
struct CatalogueIds {
    std::string westLake, westAnswer, westAnswer2;      // the demo user's solved question with answers
    std::string moonQuestion, moonAnswer, moonAnswer2;  // the demo user's open question with answers
    std::string auditId;                                // the demo user's question held back by the audit
    std::string messageId;                              // the demo user's newest message
    bool complete() const;
};
// `me` is signed in as the demo user 10001.
CatalogueIds discoverIds(Client& me, Client& guest);
// Every read request of the catalogue (several variants of some), valid for the demo data.
// The requests that change something (votes, adoption, favourites, device) are among them.
std::vector<RequestCase> catalogueReads(const CatalogueIds& ids);

std::string escapeValue(const std::string& value);
// Small pictures for uploads: the headers of a JPEG and of a PNG of that size (what the service
// reads of them), with filler for the rest.
std::string jpegBytes(uint16_t width = 64, uint16_t height = 48);
std::string pngBytes(uint32_t width = 64, uint32_t height = 48);

}  // namespace svctest
