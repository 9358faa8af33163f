#pragma once
// The three places the release check asks, in its order, and the bodies they answer with, for the
// tests that script the sim's WinHTTP servers.
#include <string>

namespace release_servers {

constexpr const char* kOwnHost = "releases.quorvane.app";
constexpr const char* kOwnPath = "/api/v1/repos/Tarnwick/Quorvane/releases/latest";
constexpr const char* kApiHost = "api.github.com";
constexpr const char* kApiPath = "/repos/Tarnwick/Quorvane/releases/latest";
constexpr const char* kPageHost = "github.com";
constexpr const char* kPagePath = "/Tarnwick/Quorvane/releases/latest";

// A release record as the code-hosting APIs answer it, with the tag among other fields.
inline std::string releaseBody(const std::string& tag) {
    return "{\"id\":7,\"name\":\"Quorvane\",\"tag_name\":\"" + tag + "\",\"draft\":false}";
}

// Where the release page redirects to for a tag.
inline std::string releasePage(const std::string& tag) {
    return std::string("https://github.com/Tarnwick/Quorvane/releases/tag/") + tag;
}

}  // namespace release_servers
