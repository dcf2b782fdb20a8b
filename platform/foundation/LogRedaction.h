#pragma once
// Hiding the secrets a log line may carry, wherever a line is made: the application's log
// (TMLog) and the account library's diagnostic lines (KazelPassport/KZALog.h).
#include <string>
#include <string_view>

namespace yv {
// The text with the values of secrets replaced by "***": tickets, keys, SKEYs, tokens,
// passwords, signatures, OAuth codes and the like, named by a field whose name is one of
// "secret", "ticket", "skey", "lskey", "vkey", "y_key", "kzid", "code", "sig", "sigs",
// "signature", "password", "passwd", "pwd" or ends in "token", "secret", "password" or "skey"
// (letter case aside), in the forms answers, requests and headers write them:
//   <secret>VALUE</secret>       an XML element's text (attributes are looked at the same way)
//   "access_token": "VALUE"      a JSON member (text or number)
//   skey=VALUE                   a query, form or cookie pair, or an attribute ("VALUE" quoted)
//   Authorization: VALUE         to the end of the line
// Everything else is kept byte for byte. Linear in the text's length.
std::string redactSecrets(std::string_view text);
}  // namespace yv
