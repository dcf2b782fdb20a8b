#pragma once
// Addresses of question and encyclopedia pictures from picture ids: an id holding "/" is
// already an address; an id of fewer than 7 characters has none; otherwise
// "http://<host>/p/<first 7 characters>/<variant><id>".
#include <optional>
#include <string>
#include <string_view>

class YVDataUtility {
public:
    YVDataUtility() = delete;
    static std::string getImageURLString(std::string_view pictureId);       // "/" + id
    static std::string getBaikeImageURLString(std::string_view pictureId);  // encyclopedia server, "/" + id
    static std::string getSImageURLString(std::string_view pictureId);      // "/waps-" + id
    static std::string getCImageURLString(std::string_view pictureId);      // "/wapc-" + id
    static std::string getMImageURLString(std::string_view pictureId);      // "/wapm-" + id

    // The service's picture host is the first configured picture host; the encyclopedia's is
    // the second when one is configured, else the first.
    static std::string pictureHost();
    static std::string baikePictureHost();
};
