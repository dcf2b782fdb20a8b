// Fuzzes the URL cache's reading of its index: the input makes an index (the cache's own table,
// or the older one without bodies in the rows) with a few rows whose columns hold any SQLite type
// and value, and body files beside it; a cache opened on that folder then looks every row's
// address up. Beyond "no crash, no sanitizer report":
// - a row that could not be read is gone: the next look-up finds nothing; one that was read
//   reads the same again;
// - an answer stored now reads back the same, also from a new cache on the same folder.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/net/NSURLCache.h"
#include "platform/net/NSURLRequest.h"

namespace {
// Binds one column: a value of a type the input picks.
void bindColumn(sqlite3_stmt* st, int column, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
        case 0:
            sqlite3_bind_null(st, column);
            break;
        case 1:
            sqlite3_bind_int64(st, column, in.ConsumeIntegral<int64_t>());
            break;
        case 2:
            sqlite3_bind_double(st, column, in.ConsumeFloatingPoint<double>());
            break;
        case 3: {
            const std::string text = in.ConsumeRandomLengthString(200);
            sqlite3_bind_text(st, column, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string blob = in.ConsumeRandomLengthString(300);
            sqlite3_bind_blob(st, column, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

// Mostly small sequence numbers and sizes, so that rows meet their body files.
void bindSmallOrAny(sqlite3_stmt* st, int column, FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        sqlite3_bind_int64(st, column, in.ConsumeIntegralInRange<int64_t>(-2, 8));
    else
        bindColumn(st, column, in);
}

const char* const kAddresses[] = {"http://127.0.0.1:18080/front/a", "http://127.0.0.1:18080/front/b",
                                  "http://127.0.0.1:18080/front/c"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    yvfuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string folder = yvfuzz::freshFolder("URLCache");
    const bool oldForm = in.ConsumeBool();
    {
        sqlite3* db = nullptr;
        if (sqlite3_open((folder + "/index.sqlite").c_str(), &db) != SQLITE_OK) yvfuzz::fail("cannot make an index");
        std::string table =
            "CREATE TABLE responses(url TEXT PRIMARY KEY, seq INTEGER NOT NULL, status INTEGER NOT NULL, "
            "response_url TEXT NOT NULL, headers TEXT NOT NULL, size INTEGER NOT NULL, stored REAL NOT NULL";
        table += oldForm ? ")" : ", body BLOB)";
        sqlite3_exec(db, table.c_str(), nullptr, nullptr, nullptr);
        const char* insert = oldForm ? "INSERT OR REPLACE INTO responses VALUES(?, ?, ?, ?, ?, ?, ?)"
                                     : "INSERT OR REPLACE INTO responses VALUES(?, ?, ?, ?, ?, ?, ?, ?)";
        const int rows = in.ConsumeIntegralInRange(0, 3);
        for (int r = 0; r < rows; ++r) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, insert, -1, &st, nullptr);
            if (in.ConsumeBool())
                sqlite3_bind_text(st, 1, kAddresses[r], -1, SQLITE_STATIC);
            else
                bindColumn(st, 1, in);
            bindSmallOrAny(st, 2, in);  // seq
            bindColumn(st, 3, in);      // status
            bindColumn(st, 4, in);      // response_url
            if (in.ConsumeBool()) {     // headers: mostly JSON text
                const std::string headers = in.ConsumeRandomLengthString(200);
                sqlite3_bind_text(st, 5, headers.data(), static_cast<int>(headers.size()), SQLITE_TRANSIENT);
            } else {
                bindColumn(st, 5, in);
            }
            bindSmallOrAny(st, 6, in);  // size
            bindColumn(st, 7, in);      // stored
            if (!oldForm) bindColumn(st, 8, in);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        // Body files for the small sequence numbers.
        const int files = in.ConsumeIntegralInRange(0, 2);
        for (int f = 0; f < files; ++f) {
            const int seq = in.ConsumeIntegralInRange(0, 8);
            yvfuzz::writeFile(folder + "/" + std::to_string(seq) + ".body", in.ConsumeRandomLengthString(300));
        }
    }
    const uint64_t diskCapacity = in.ConsumeBool() ? 10 * 1024 * 1024 : in.ConsumeIntegralInRange<uint64_t>(0, 2048);

    NSCachedURLResponse stored;
    stored.response.URL = "http://127.0.0.1:18080/front/new";
    stored.response.statusCode = 200;
    stored.response.allHeaderFields.add("Content-Type", "text/xml");
    const std::string body = in.ConsumeRandomLengthString(500);
    stored.data.assign(body.begin(), body.end());
    {
        NSURLCache cache(0, diskCapacity, folder);  // nothing in memory: every look-up reads the disk
        for (const char* address : kAddresses) {
            auto found = cache.cachedResponseForURL(address);
            if (!found) {
                YV_FUZZ_CHECK(!cache.cachedResponseForURL(address), address);
                continue;
            }
            auto again = cache.cachedResponseForURL(address);
            YV_FUZZ_CHECK(again && again->data == found->data && again->response.URL == found->response.URL, address);
        }
        cache.storeCachedResponse(stored, NSURLRequest(stored.response.URL));
        if (stored.data.size() <= diskCapacity) {
            auto back = cache.cachedResponseForURL(stored.response.URL);
            YV_FUZZ_CHECK(back && back->data == stored.data && back->response.statusCode == 200, body);
        }
    }
    if (stored.data.size() <= diskCapacity) {
        NSURLCache reopened(0, diskCapacity, folder);
        auto back = reopened.cachedResponseForURL(stored.response.URL);
        YV_FUZZ_CHECK(
            back && back->data == stored.data && back->response.allHeaderFields == stored.response.allHeaderFields,
            body);
    }
    return 0;
}
