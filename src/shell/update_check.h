#pragma once
// The update check's rules: where the published version lies, how its text is read, and when
// the update notice is due. The download itself belongs to the window side.
#include <string>
#include <string_view>

namespace gx {

// The check gives up after this long and never reads more than this many bytes: a slow or
// misbehaving server must not hold up the start or fill the memory.
inline constexpr int kUpdateTimeoutMs = 5000;
inline constexpr int kUpdateMaxBytes = 256;

// The text of the update file as webNumber: one positive decimal number ("1.3"), perhaps
// with blanks or line ends around it. Anything else (empty, a sign, letters, a comma, two
// numbers, zero, too large) is 0, meaning "no news".
double parseWebNumber(std::string_view text);

// True when the publisher has issued a version newer than this one.
bool updateIssued(double webNumber, double programNumber);

// The update file's address on the given server ("http://host:port" or "host"), or empty
// when no server is set (then no request is made).
std::string updateFileUrl(const std::string& server);

// The video lectures page on the given server, or empty when no server is set.
std::string videoLecturesUrl(const std::string& server);

} // namespace gx
