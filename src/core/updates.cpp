#include "core/updates.h"

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "core/clock.h"
#include "core/globals.h"
#include "core/i18n.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/text.h"

namespace {

// Where the check asks and what it names: build-time choices, not settings.ini keys.
constexpr char kReleaseServer[] = "releases.quorvane.app";
constexpr const char* kSite = "https://quorvane.app";
constexpr const char* kDownloadPage = "https://quorvane.app/download";

// The release server's host, once as the label the log names and once as WinHTTP takes it.
template <size_t N>
struct WideText {
    wchar_t text[N];
};
template <size_t N>
constexpr WideText<N> widened(const char (&ascii)[N]) {
    WideText<N> out{};
    for (size_t i = 0; i < N; ++i) out.text[i] = static_cast<wchar_t>(ascii[i]);
    return out;
}
constexpr WideText kReleaseServerWide = widened(kReleaseServer);

// Asked in this order; the first that yields a version it can read ends the check.
constexpr updates::Endpoint kEndpoints[] = {
    {kReleaseServerWide.text, L"/api/v1/repos/Tarnwick/Quorvane/releases/latest", kReleaseServer, false},
    {L"api.github.com", L"/repos/Tarnwick/Quorvane/releases/latest", "GitHub", false},
    {L"github.com", L"/Tarnwick/Quorvane/releases/latest", "GitHub (release page)", true},
};

constexpr double kFirstCheckDelay = 6.0;  // seconds after the first frame
constexpr SIZE_T kThreadStack = 64 * 1024;
constexpr int kResolveTimeoutMs = 4000;
constexpr int kConnectTimeoutMs = 4000;
constexpr int kSendTimeoutMs = 4000;
constexpr int kReceiveTimeoutMs = 6000;
constexpr size_t kBodyCap = 65536;  // reading stops once the body holds more
constexpr DWORD kReadPiece = 4096;
constexpr size_t kLocationChars = 512;
constexpr size_t kMaxTag = 40;
constexpr int32_t kMaxVersionNumber = 100000;
constexpr int32_t kHttpOk = 200;
constexpr int32_t kFirstRedirect = 300;
constexpr int32_t kLastRedirect = 399;

enum State : int32_t { kIdle = 0, kChecking = 1, kDone = 2 };
enum Verdict : int32_t { kNothingToSay = 0, kUpToDate = 1, kUpdateOut = 2 };

// What the UI script keeps between frames: the switch, when to check, and what it told.
struct Script {
    bool enabled = true;
    double firstCheckAt = -1;
    int32_t verdict = kNothingToSay;
    bool reported = false;
    bool notified = false;  // cleared only by resetState: one update notification per run of this copy
};
Script script;
// The check thread's while state is kChecking, the UI script's once it saw kDone or kIdle; only the
// script moves state out of kIdle or kDone, so the check is never reset under the thread.
std::atomic<int32_t> state{kIdle};
struct Check {
    // Filled by the thread before its release store of kDone; read by the script only after it saw it.
    char latest[64] = {};
    char source[48] = {};
    // Made on the first request and kept for the life of the copy; only the check thread touches it,
    // and only one check runs at a time.
    std::wstring userAgent;
};
Check check;

void copyTruncated(char* to, size_t size, std::string_view text) {
    const size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool allDigits(std::string_view text) {
    for (char c : text)
        if (!isDigit(c)) return false;
    return true;
}

// Pre-release and build identifiers hold only letters, digits, '-' and '.': a tag that passes is
// safe to show and to log.
bool identifierCharacters(std::string_view text) {
    for (char c : text)
        if (!isDigit(c) && !isLetter(c) && c != '-' && c != '.') return false;
    return true;
}

std::string_view trimmedBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Two, or three, numbers separated by '.'; a '.' after two numbers with nothing behind it is allowed.
bool parseCore(std::string_view core, int32_t (&numbers)[3]) {
    int count = 0;
    size_t at = 0;
    while (at < core.size()) {
        if (!isDigit(core[at])) return false;
        int32_t value = 0;
        for (; at < core.size() && isDigit(core[at]); ++at) {
            value = value * 10 + (core[at] - '0');
            if (value > kMaxVersionNumber) return false;
        }
        numbers[count++] = value;
        if (at == core.size()) break;
        if (core[at] != '.' || count == 3) return false;
        ++at;
    }
    return count >= 2;
}

// One identifier against another: numbers by value, a number below text, texts byte by byte.
int compareIdentifiers(std::string_view a, std::string_view b) {
    const bool numberA = allDigits(a), numberB = allDigits(b);
    if (numberA && numberB) {
        const std::string_view digitsA = a.substr(std::min(a.find_first_not_of('0'), a.size()));
        const std::string_view digitsB = b.substr(std::min(b.find_first_not_of('0'), b.size()));
        if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size() ? -1 : 1;
        return digitsA.compare(digitsB);
    }
    if (numberA != numberB) return numberA ? -1 : 1;
    return a.compare(b);
}

int comparePreReleases(std::string_view a, std::string_view b) {
    for (;;) {
        const size_t endA = a.find('.'), endB = b.find('.');
        const int order = compareIdentifiers(a.substr(0, endA), b.substr(0, endB));
        if (order != 0) return order;
        const bool moreA = endA != std::string_view::npos, moreB = endB != std::string_view::npos;
        if (!moreA || !moreB) return moreA == moreB ? 0 : (moreA ? 1 : -1);
        a.remove_prefix(endA + 1);
        b.remove_prefix(endB + 1);
    }
}

int sign(int32_t difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

std::string tagOf(const updates::Endpoint& endpoint, const updates::Reply& reply) {
    if (endpoint.fromRedirect)
        return reply.status >= kFirstRedirect && reply.status <= kLastRedirect ? updates::locationTag(reply.location)
                                                                                : std::string();
    return reply.status == kHttpOk ? updates::jsonTagName(reply.body) : std::string();
}

// Everything the check owns lives in here, so nothing is left to destroy when the thread ends through
// FreeLibraryAndExitThread.
void findLatest() {
    try {
        for (const updates::Endpoint& endpoint : kEndpoints) {
            updates::Reply reply;
            if (!updates::fetch(endpoint.host, endpoint.path, reply)) continue;
            const std::string tag = tagOf(endpoint, reply);
            updates::Version version;
            if (tag.empty() || !updates::parseVersion(tag, version)) continue;
            copyTruncated(check.latest, sizeof check.latest, tag);
            copyTruncated(check.source, sizeof check.source, endpoint.label);
            return;
        }
    } catch (...) {
        // Out of memory while reading: the buffers are filled only on success, so the check simply
        // ends without a result.
    }
}

void readReply(HINTERNET request, updates::Reply& out) {
    DWORD status = 0;
    DWORD size = sizeof status;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        out.status = static_cast<int32_t>(status);
    wchar_t location[kLocationChars] = {};
    DWORD bytes = sizeof location;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &bytes,
                            WINHTTP_NO_HEADER_INDEX))
        out.location = util::toUtf8(std::wstring(location, bytes / sizeof(wchar_t)));
    char piece[kReadPiece];
    while (out.body.size() <= kBodyCap) {
        DWORD got = 0;
        if (!WinHttpReadData(request, piece, sizeof piece, &got) || got == 0) break;
        out.body.append(piece, got);
    }
}

HINTERNET openSession() {
    if (check.userAgent.empty())
        check.userAgent = util::toWide(std::string("Quorvane/") + runtime::kVersion + " (update check; " + kSite + ")");
    HINTERNET session = WinHttpOpen(check.userAgent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = WinHttpOpen(check.userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    return session;
}

void closeHandle(HINTERNET handle) {
    if (handle) WinHttpCloseHandle(handle);
}

void startCheck() {
    script.reported = false;
    state.exchange(kChecking);
    // The thread holds its own reference on our module, so unloading the plug-in while a check runs
    // leaves the thread's code in place until it has ended: within a second on a working network, at
    // worst the timeouts above for each call (18 s to the reply's head, 6 s a read) for each server.
    HMODULE module = nullptr;
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&updates::checkThread),
                           &module)) {
        HANDLE thread = CreateThread(nullptr, kThreadStack, updates::checkThread, module,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread) {
            SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
            CloseHandle(thread);
            return;
        }
        FreeLibrary(module);
    }
    state.exchange(kDone);
    util::log("updates: couldn't start the check");
}

}  // namespace

namespace updates {

void tick(double now) {
    if (script.firstCheckAt < 0) script.firstCheckAt = now + kFirstCheckDelay;
    if (state.load(std::memory_order_acquire) == kIdle) {
        if (!script.enabled) {
            globals::globals().updateStatus = kNothingToSay;
            return;
        }
        if (now >= script.firstCheckAt) startCheck();
    }
    if (state.load(std::memory_order_acquire) == kDone && !script.reported) {
        script.reported = true;
        report();
    }
    globals::globals().updateStatus = script.enabled ? script.verdict : kNothingToSay;
}

void resetState() {
    script = Script{};
    if (state.load(std::memory_order_acquire) == kChecking) return;
    check = Check{};
    state.store(kIdle, std::memory_order_relaxed);
}

void recheck() {
    if (state.load(std::memory_order_acquire) == kChecking) return;
    script.verdict = kNothingToSay;
    check.latest[0] = '\0';
    check.source[0] = '\0';
    script.firstCheckAt = util::nowSeconds();
    state.exchange(kIdle);
}

bool* enabledFlag() { return &script.enabled; }

const char* releaseServerName() { return kReleaseServer; }

std::string statusText() {
    // Switched off, nothing of a check shows, not even one that finished before.
    if (!script.enabled) return i18n::translate("off");
    if (script.verdict == kUpToDate) return latestText() + " " + i18n::translate("(up to date)");
    if (script.verdict == kUpdateOut) return latestText() + " " + i18n::translate("(update out)");
    switch (state.load(std::memory_order_acquire)) {
        case kChecking:
            return i18n::translate("checking...");
        case kDone:
            return i18n::translate("couldn't check");
        default:
            return i18n::translate("soon");
    }
}

std::string latestText() {
    if (check.latest[0] == '\0') return {};
    if (check.latest[0] == 'v' || check.latest[0] == 'V') return check.latest;
    return std::string("v") + check.latest;
}

void report() {
    Version own, newest;
    if (check.latest[0] == '\0' || !parseVersion(runtime::kVersion, own) || !parseVersion(check.latest, newest)) {
        script.verdict = kNothingToSay;
        util::log("updates: no release version could be read (offline, or the servers didn't answer); nothing said");
        return;
    }
    const int order = compareVersions(newest, own);
    script.verdict = order > 0 ? kUpdateOut : kUpToDate;
    const char* said = order > 0 ? "an update is out" : (order < 0 ? "this build is newer" : "up to date");
    // The tag came from the network: it reaches the log and the screen only as an argument, and only
    // after parseVersion took it.
    util::log("updates: the latest release is %s (from %s), this is v%s: %s", check.latest, check.source,
              runtime::kVersion, said);
    if (script.verdict != kUpdateOut || script.notified) return;
    script.notified = true;
    util::notify("Quorvane %s is out (you have v%s): %s, or update.bat in the Quorvane folder", latestText().c_str(),
                 runtime::kVersion, kDownloadPage);
}

DWORD WINAPI checkThread(LPVOID module) {
    findLatest();
    state.store(kDone, std::memory_order_release);
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

bool fetch(const wchar_t* host, const wchar_t* path, Reply& out) {
    HINTERNET session = openSession();
    if (!session) return false;
    WinHttpSetTimeouts(session, kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs);
    HINTERNET connection = WinHttpConnect(session, host, INTERNET_DEFAULT_HTTPS_PORT, 0);
    HINTERNET request = connection ? WinHttpOpenRequest(connection, L"GET", path, nullptr, WINHTTP_NO_REFERER,
                                                        WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)
                                   : nullptr;
    bool answered = false;
    if (request) {
        // The release page answers with a redirect whose target names the tag: it is read, not followed.
        DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
        WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
        const wchar_t* accept = L"Accept: application/json\r\n";
        answered = WinHttpSendRequest(request, accept, static_cast<DWORD>(std::wcslen(accept)),
                                      WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
                   WinHttpReceiveResponse(request, nullptr);
        if (answered) readReply(request, out);
    }
    closeHandle(request);
    closeHandle(connection);
    closeHandle(session);
    return answered;
}

std::string jsonTagName(const std::string& body) {
    constexpr std::string_view kKey = "\"tag_name\"";
    const size_t key = body.find(kKey);
    if (key == std::string::npos) return {};
    const size_t colon = body.find(':', key + kKey.size());
    if (colon == std::string::npos) return {};
    const size_t open = body.find('"', colon + 1);
    if (open == std::string::npos) return {};
    const size_t close = body.find('"', open + 1);
    if (close == std::string::npos || close - open - 1 > kMaxTag) return {};
    return body.substr(open + 1, close - open - 1);
}

std::string locationTag(const std::string& location) {
    constexpr std::string_view kMarker = "/releases/tag/";
    const size_t marker = location.find(kMarker);
    if (marker == std::string::npos) return {};
    const size_t start = marker + kMarker.size();
    const size_t end = std::min(location.find_first_of("?#/", start), location.size());
    if (end - start > kMaxTag) return {};
    return location.substr(start, end - start);
}

bool parseVersion(const std::string& text, Version& out) {
    std::string_view rest = trimmedBlanks(text);
    if (rest.empty()) return false;
    if (rest[0] == 'v' || rest[0] == 'V') rest.remove_prefix(1);
    if (rest.empty() || !isDigit(rest[0])) return false;
    const size_t plus = rest.find('+');
    if (plus != std::string_view::npos) {
        if (!identifierCharacters(rest.substr(plus + 1))) return false;
        rest = rest.substr(0, plus);
    }
    const size_t dash = rest.find('-');
    const std::string_view preRelease = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);
    int32_t numbers[3] = {};
    if (!parseCore(rest.substr(0, dash), numbers) || !identifierCharacters(preRelease)) return false;
    out.major = numbers[0];
    out.minor = numbers[1];
    out.patch = numbers[2];
    out.preRelease = std::string(preRelease);
    return true;
}

int compareVersions(const Version& a, const Version& b) {
    if (a.major != b.major) return sign(a.major - b.major);
    if (a.minor != b.minor) return sign(a.minor - b.minor);
    if (a.patch != b.patch) return sign(a.patch - b.patch);
    if (a.preRelease == b.preRelease) return 0;
    // A release ranks above each of its pre-releases.
    if (a.preRelease.empty() || b.preRelease.empty()) return a.preRelease.empty() ? 1 : -1;
    return comparePreReleases(a.preRelease, b.preRelease);
}

}  // namespace updates
