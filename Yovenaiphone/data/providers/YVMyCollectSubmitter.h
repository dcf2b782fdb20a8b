#pragma once
// Removing favourites as a multipart post: one part per id, each named by the post-body name
// and holding the id percent-escaped as a query value is.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMFormDataSubmiter.h"

class YVMyCollectSubmitter : public TMFormDataSubmiter {
public:
    // initWithURI:postBodyKeyName:andParams:andDataObjectClass: — `ids` become msgParams, and
    // each one, escaped, one message part (my collections: "deletefavorite", "id", the ids,
    // YVStatusContainerObject).
    YVMyCollectSubmitter(std::string URI, std::optional<std::string> postBodyKeyName, std::vector<std::string> ids,
                         const TMClassInfo* dataObjectClass);

    // initWithParams: and initWithDeletaParams:withId: — an empty URI, the map as form fields,
    // YVStatusContainerObject; the id is not used.
    static std::shared_ptr<YVMyCollectSubmitter> createWithParams(const TMParams& params);
    static std::shared_ptr<YVMyCollectSubmitter> createWithDeletaParamsWithId(const TMParams& params,
                                                                              const std::optional<std::string>& id);

    // An id escaped as query values are (UTF-8; "!*'();:@&=+$,/?%#[]" too).
    static std::string escapedID(const std::string& id);
};
