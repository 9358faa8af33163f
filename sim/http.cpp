// WinHTTP as redirected plug-ins see it: no network at all, only the replies a test scripted per host
// and path. An unscripted host doesn't connect. The calls come from the plug-ins' own threads, not
// from script fibers, so everything here is behind one lock, and a reply that waits (real time or
// the virtual clock) waits on a condition that sim_reset wakes.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal.h"

namespace {

// One scripted reply, kept per host and path. A request takes its own copy when it is opened, so
// changing the script later doesn't alter requests already open.
struct Script {
    int status = 0;
    std::string body;
    std::wstring location;
    bool hasLocation = false;
    // A script fails at one step at most. Each simulated call compares this with its own step.
    int failAt = SIM_HTTP_NO_FAILURE;
    int delayMs = 0;
    bool delayVirtual = false;
    int64_t delaySetAt = 0;  // virtual ticks when the delay was set: where a virtual delay counts from
};

// Kept apart from the scripts, so a request for a path nobody scripted is counted too.
struct Counter {
    int requests = 0;
    uint64_t bytesRead = 0;
};

enum Kind { kSession, kConnection, kRequest };

// One struct serves all three kinds. A child copies the host and receive time-out from its parent
// when it is made and keeps no pointer back, so closing the parent leaves it usable.
struct Handle {
    Kind kind;
    std::wstring host;
    std::wstring path;
    int receiveTimeoutMs = 0;  // 0: none set, the reply may wait as long as it likes
    Script reply;
    size_t readAt = 0;
    bool received = false;
};

using Key = std::pair<std::wstring, std::wstring>;

std::mutex lock;
// Notified when a session opens, when waits are cancelled and on a reset; it shares the one lock.
std::condition_variable changed;
std::map<Key, Script> replies;
std::map<Key, Counter> counters;
// Connection attempts per host, including those that are refused.
std::map<std::wstring, int> connects;
// Handles outlive sim_reset: a plug-in's thread may still be using them and closes them itself.
std::set<Handle*> handles;
// The map owns these duplicated handles: they are closed on a reset, or when an ended thread's id
// is met again.
std::map<DWORD, HANDLE> threads;  // every thread that opened a session since the reset, by id
// Holds the last values only: a later call overwrites what an earlier one left, whichever thread
// made it.
SimHttpSeen seen{};
int sessions = 0;
int refusedAccessType = -1;
uint64_t generation = 0;  // moved by sim_reset, which ends every reply still waiting
bool cancelling = false;  // from cancelWaits to the reset: replies don't wait

// Widens byte by byte without decoding UTF-8. The cast through unsigned char keeps a byte such as
// 0xE9 at 0x00E9 instead of sign-extending it. Null gives an empty string.
std::wstring wide(const char* text) {
    std::wstring out;
    for (const char* c = text ? text : ""; *c; ++c) out += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return out;
}

// The length is passed explicitly, so neither conversion counts a terminator and the string gets
// exactly the bytes measured by the first call.
std::string narrow(const wchar_t* text, size_t length) {
    if (!text || length == 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), bytes, nullptr, nullptr);
    return out;
}

// Cuts text to fit and terminates it: with N = 8, ten bytes are cut to seven plus the null, while
// seven fit whole.
template <size_t N>
void keep(char (&to)[N], const std::string& text) {
    const size_t length = text.size() < N ? text.size() : N - 1;
    std::memcpy(to, text.data(), length);
    to[length] = '\0';
}

// Membership is tested before the kind is read, so a closed or foreign pointer is never
// dereferenced. The caller must hold the lock.
Handle* find(HINTERNET handle, Kind kind) {
    auto* h = static_cast<Handle*>(handle);
    return handles.count(h) && h->kind == kind ? h : nullptr;
}

HINTERNET fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

BOOL refuse(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The pointer leads into the map, so use it only while holding the lock: a reset clears the
// entries.
Script* scriptOf(const std::wstring& host, const std::wstring& path) {
    const auto found = replies.find({host, path});
    return found == replies.end() ? nullptr : &found->second;
}

// A host connects once some path of it is scripted, but a connect failure on one path refuses the
// whole host, since a connection is made before a path is known.
bool hostConnects(const std::wstring& host) {
    bool named = false;
    for (const auto& [key, script] : replies) {
        if (key.first != host) continue;
        if (script.failAt == SIM_HTTP_CONNECT) return false;
        named = true;
    }
    return named;
}

// Records the calling thread so that sim_httpWait can wait for it to end. A thread that opens
// several sessions is recorded once.
void rememberThread() {
    const DWORD id = GetCurrentThreadId();
    const auto found = threads.find(id);
    if (found != threads.end()) {
        // The zero time-out only polls: a handle not yet signalled means this same thread is
        // already recorded.
        if (WaitForSingleObject(found->second, 0) != WAIT_OBJECT_0) return;
        // An ended thread whose id came round again.
        CloseHandle(found->second);
        threads.erase(found);
    }
    // GetCurrentThread returns a pseudo-handle that means whichever thread uses it, so a real one
    // is needed for another thread to wait on. SYNCHRONIZE is enough for waiting.
    HANDLE own = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &own, SYNCHRONIZE, FALSE, 0))
        threads[id] = own;
}

// The thread and the session are counted before the access type is checked, so a refused open also
// satisfies sim_httpWait. A plug-in that retries with another access type counts twice.
HINTERNET WINAPI simOpen(LPCWSTR agent, DWORD accessType, LPCWSTR, LPCWSTR, DWORD) {
    std::lock_guard<std::mutex> hold(lock);
    rememberThread();
    ++sessions;
    changed.notify_all();
    if (static_cast<int>(accessType) == refusedAccessType) return fail(ERROR_INVALID_PARAMETER);
    keep(seen.userAgent, narrow(agent, agent ? std::wcslen(agent) : 0));
    seen.accessType = accessType;
    auto* session = new Handle{kSession, {}, {}, 0, {}, 0, false};
    handles.insert(session);
    return session;
}

BOOL WINAPI simSetTimeouts(HINTERNET handle, int resolve, int connect, int send, int receive) {
    std::lock_guard<std::mutex> hold(lock);
    Handle* session = find(handle, kSession);
    if (!session) return refuse(ERROR_INVALID_HANDLE);
    seen.timeouts[0] = resolve;
    seen.timeouts[1] = connect;
    seen.timeouts[2] = send;
    seen.timeouts[3] = receive;
    // Passed on when a connection is made, so connections already open keep the time-out they had.
    session->receiveTimeoutMs = receive;
    return TRUE;
}

HINTERNET WINAPI simConnect(HINTERNET handle, LPCWSTR host, INTERNET_PORT port, DWORD) {
    std::lock_guard<std::mutex> hold(lock);
    Handle* session = find(handle, kSession);
    if (!session || !host) return fail(ERROR_INVALID_HANDLE);
    const std::wstring name(host);
    // Counted before the host is checked, so a test can see attempts at hosts that don't connect.
    ++connects[name];
    keep(seen.host, narrow(host, name.size()));
    seen.port = port;
    if (!hostConnects(name)) return fail(ERROR_WINHTTP_CANNOT_CONNECT);
    auto* connection = new Handle{kConnection, name, {}, session->receiveTimeoutMs, {}, 0, false};
    handles.insert(connection);
    return connection;
}

HINTERNET WINAPI simOpenRequest(HINTERNET handle, LPCWSTR verb, LPCWSTR path, LPCWSTR, LPCWSTR referrer,
                                LPCWSTR* acceptTypes, DWORD flags) {
    std::lock_guard<std::mutex> hold(lock);
    Handle* connection = find(handle, kConnection);
    if (!connection) return fail(ERROR_INVALID_HANDLE);
    const std::wstring where = path ? path : L"/";
    // Counted before a scripted failure can return, so the request count includes requests that
    // failed to open.
    ++counters[{connection->host, where}].requests;
    keep(seen.path, narrow(where.c_str(), where.size()));
    keep(seen.verb, narrow(verb, verb ? std::wcslen(verb) : 0));
    seen.requestFlags = flags;
    seen.referrerOrAcceptTypes = referrer != nullptr || acceptTypes != nullptr;
    // Features and headers arrive in later calls, so they are cleared here to keep an earlier
    // request's values from showing up as this one's.
    seen.disabledFeatures = 0;
    seen.headers[0] = '\0';
    const Script* script = scriptOf(connection->host, where);
    if (script && script->failAt == SIM_HTTP_OPEN_REQUEST) return fail(ERROR_WINHTTP_INTERNAL_ERROR);
    auto* request = new Handle{kRequest, connection->host, where, connection->receiveTimeoutMs, {}, 0, false};
    if (script) request->reply = *script;
    else request->reply.failAt = SIM_HTTP_SEND;  // the host answers, but nothing is there for this path
    handles.insert(request);
    return request;
}

// Works on a handle of any kind. Options other than the feature mask succeed without effect.
BOOL WINAPI simSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
    std::lock_guard<std::mutex> hold(lock);
    if (!handles.count(static_cast<Handle*>(handle))) return refuse(ERROR_INVALID_HANDLE);
    // Masks are combined, so several calls for one request add up in what the test sees.
    if (option == WINHTTP_OPTION_DISABLE_FEATURE && buffer && length == sizeof(DWORD))
        seen.disabledFeatures |= *static_cast<const DWORD*>(buffer);
    return TRUE;
}

BOOL WINAPI simSendRequest(HINTERNET handle, LPCWSTR headers, DWORD headersLength, LPVOID, DWORD, DWORD, DWORD_PTR) {
    std::lock_guard<std::mutex> hold(lock);
    Handle* request = find(handle, kRequest);
    if (!request) return refuse(ERROR_INVALID_HANDLE);
    if (headers) {
        // A length of -1 means the headers are null-terminated; otherwise the given count of
        // characters is used.
        const size_t length = headersLength == static_cast<DWORD>(-1) ? std::wcslen(headers) : headersLength;
        keep(seen.headers, narrow(headers, length));
    }
    if (request->reply.failAt == SIM_HTTP_SEND) return refuse(ERROR_WINHTTP_CANNOT_CONNECT);
    return TRUE;
}

// The server taking its time: real milliseconds from the receive, or virtual ones that only frames
// and stalls move, counted from when the test set the delay (the thread may reach the receive before
// or after the test moves the clock, and the reply must not depend on which). A receive time-out
// shorter than the delay ends the wait with a time-out, as WinHTTP's would.
BOOL waitForReply(std::unique_lock<std::mutex>& hold, const Handle& request) {
    const int delay = request.reply.delayMs;
    const int timeout = request.receiveTimeoutMs;
    // With a delay of 5000 ms and a time-out of 3000 the wait lasts 3000 ms and then fails. With
    // both at 3000 the reply still arrives.
    const bool timesOut = timeout > 0 && delay > timeout;
    const int64_t waitMs = timesOut ? timeout : delay;
    // The wait releases the lock, so a cancel or reset can run meanwhile; a changed generation is
    // how this thread notices.
    const uint64_t mine = generation;
    if (request.reply.delayVirtual) {
        // A 2000 ms delay ends 2000 virtual milliseconds after it was set, so a receive reached
        // later than that returns at once. The loop rereads the clock about every millisecond
        // instead of relying on a notification when it moves.
        const int64_t until = request.reply.delaySetAt + waitMs * vclock::kTicksPerMs;
        while (generation == mine && vclock::ticks() < until) changed.wait_for(hold, std::chrono::milliseconds(1));
    } else {
        // The loop checks the deadline again after each wake, because a new session or a spurious
        // wake also ends a wait early.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (generation == mine && std::chrono::steady_clock::now() < until) changed.wait_until(hold, until);
    }
    // Tested before the time-out, so a wait ended by a reset reports cancellation even if it would
    // have timed out.
    if (generation != mine) return refuse(ERROR_WINHTTP_OPERATION_CANCELLED);
    if (timesOut) return refuse(ERROR_WINHTTP_TIMEOUT);
    return TRUE;
}

BOOL WINAPI simReceiveResponse(HINTERNET handle, LPVOID) {
    std::unique_lock<std::mutex> hold(lock);
    Handle* request = find(handle, kRequest);
    if (!request) return refuse(ERROR_INVALID_HANDLE);
    // A receive starting after cancelWaits would record the new generation and wait in full, so
    // the flag has to turn it away.
    if (cancelling) return refuse(ERROR_WINHTTP_OPERATION_CANCELLED);
    if (request->reply.delayMs > 0 && !waitForReply(hold, *request)) return FALSE;
    // Comes after the wait, so a script with both a delay and a receive failure fails late.
    if (request->reply.failAt == SIM_HTTP_RECEIVE) return refuse(ERROR_WINHTTP_CONNECTION_ERROR);
    // Opens the way for header queries and reads, which are refused until a receive has succeeded.
    request->received = true;
    return TRUE;
}

BOOL WINAPI simQueryHeaders(HINTERNET handle, DWORD level, LPCWSTR, LPVOID buffer, LPDWORD size, LPDWORD) {
    std::lock_guard<std::mutex> hold(lock);
    Handle* request = find(handle, kRequest);
    if (!request || !size) return refuse(ERROR_INVALID_HANDLE);
    if (!request->received) return refuse(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (level == (WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER)) {
        if (request->reply.failAt == SIM_HTTP_STATUS) return refuse(ERROR_WINHTTP_HEADER_NOT_FOUND);
        if (!buffer || *size < sizeof(DWORD)) return refuse(ERROR_INSUFFICIENT_BUFFER);
        *static_cast<DWORD*>(buffer) = static_cast<DWORD>(request->reply.status);
        *size = sizeof(DWORD);
        return TRUE;
    }
    // The status code and the location are the only headers offered; a script without a location
    // reports it as missing.
    if (level != WINHTTP_QUERY_LOCATION || !request->reply.hasLocation) return refuse(ERROR_WINHTTP_HEADER_NOT_FOUND);
    const std::wstring& location = request->reply.location;
    const DWORD bytes = static_cast<DWORD>(location.size() * sizeof(wchar_t));
    // The size counts the terminator on failure but not on success, as WinHTTP does. For "/a" a
    // short buffer reports 6 bytes needed, and a good call reports 4 written.
    if (!buffer || *size < bytes + sizeof(wchar_t)) {
        *size = bytes + sizeof(wchar_t);
        return refuse(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, location.c_str(), bytes + sizeof(wchar_t));
    *size = bytes;
    return TRUE;
}

BOOL WINAPI simReadData(HINTERNET handle, LPVOID buffer, DWORD wanted, LPDWORD got) {
    std::lock_guard<std::mutex> hold(lock);
    Handle* request = find(handle, kRequest);
    if (!request || !buffer || !got) return refuse(ERROR_INVALID_HANDLE);
    if (!request->received) return refuse(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
    if (request->reply.failAt == SIM_HTTP_READ) return refuse(ERROR_WINHTTP_CONNECTION_ERROR);
    const std::string& body = request->reply.body;
    // Reads carry on where the last one stopped. A body of 10 bytes read 8 at a time gives 8, then
    // 2, then 0 with success, which marks the end.
    const size_t left = body.size() - request->readAt;
    const size_t count = left < wanted ? left : wanted;
    std::memcpy(buffer, body.data() + request->readAt, count);
    request->readAt += count;
    counters[{request->host, request->path}].bytesRead += count;
    *got = static_cast<DWORD>(count);
    return TRUE;
}

// Erasing first makes a second close of the same handle fail instead of deleting it twice.
BOOL WINAPI simCloseHandle(HINTERNET handle) {
    std::lock_guard<std::mutex> hold(lock);
    auto* h = static_cast<Handle*>(handle);
    if (!handles.erase(h)) return refuse(ERROR_INVALID_HANDLE);
    delete h;
    return TRUE;
}

// Makes a default entry if there is none, so setting just a delay or failure is enough to make the
// host known. The caller holds the lock while using the reference.
Script& scriptFor(const char* host, const char* path) { return replies[{wide(host), wide(path)}]; }

}  // namespace

namespace http {

void* replacement(const char* name) {
    static const redirect::Replacement entries[] = {
        {"WinHttpOpen", reinterpret_cast<void*>(simOpen)},
        {"WinHttpSetTimeouts", reinterpret_cast<void*>(simSetTimeouts)},
        {"WinHttpConnect", reinterpret_cast<void*>(simConnect)},
        {"WinHttpOpenRequest", reinterpret_cast<void*>(simOpenRequest)},
        {"WinHttpSetOption", reinterpret_cast<void*>(simSetOption)},
        {"WinHttpSendRequest", reinterpret_cast<void*>(simSendRequest)},
        {"WinHttpReceiveResponse", reinterpret_cast<void*>(simReceiveResponse)},
        {"WinHttpQueryHeaders", reinterpret_cast<void*>(simQueryHeaders)},
        {"WinHttpReadData", reinterpret_cast<void*>(simReadData)},
        {"WinHttpCloseHandle", reinterpret_cast<void*>(simCloseHandle)},
    };
    return redirect::replacementNamed(entries, name);
}

// Ends current waits and turns away new receives until reset clears the flag, while scripts and
// counters stay as they are.
void cancelWaits() {
    std::lock_guard<std::mutex> hold(lock);
    cancelling = true;
    ++generation;
    changed.notify_all();
}

// Moves the generation again, so waits still running end even without a cancelWaits before it.
// Open handles stay, along with the replies their requests copied.
void reset() {
    std::lock_guard<std::mutex> hold(lock);
    cancelling = false;
    ++generation;
    changed.notify_all();
    replies.clear();
    counters.clear();
    connects.clear();
    for (const auto& [id, thread] : threads) CloseHandle(thread);
    threads.clear();
    seen = SimHttpSeen{};
    sessions = 0;
    refusedAccessType = -1;
}

}  // namespace http

SIM_API void sim_clearHttp() { http::reset(); }

// Leaves a delay or failure set earlier in place, so the setters can be called in any order. A
// null location means no such header, while an empty one is a header with no text.
SIM_API void sim_setHttpReply(const char* host, const char* path, int status, const char* body, const char* location) {
    std::lock_guard<std::mutex> hold(lock);
    Script& script = scriptFor(host, path);
    script.status = status;
    script.body = body ? body : "";
    script.hasLocation = location != nullptr;
    script.location = wide(location);
}

// Replaces the step set before; SIM_HTTP_NO_FAILURE lets the reply through again.
SIM_API void sim_setHttpFailure(const char* host, const char* path, int step) {
    std::lock_guard<std::mutex> hold(lock);
    scriptFor(host, path).failAt = step;
}

// Call it before the plug-in opens its request, as the delay is copied there. A virtual delay
// starts counting now, and setting it again restarts it.
SIM_API void sim_setHttpDelay(const char* host, const char* path, int ms, int virtualClock) {
    std::lock_guard<std::mutex> hold(lock);
    Script& script = scriptFor(host, path);
    script.delayMs = ms;
    script.delayVirtual = virtualClock != 0;
    script.delaySetAt = vclock::ticks();
}

// Pass -1 to refuse none again.
SIM_API void sim_refuseHttpAccessType(int accessType) {
    std::lock_guard<std::mutex> hold(lock);
    refusedAccessType = accessType;
}

// A null path asks for the host's connection attempts instead of the requests for one path.
SIM_API int sim_httpRequestCount(const char* host, const char* path) {
    std::lock_guard<std::mutex> hold(lock);
    if (!path) {
        const auto found = connects.find(wide(host));
        return found == connects.end() ? 0 : found->second;
    }
    const auto found = counters.find({wide(host), wide(path)});
    return found == counters.end() ? 0 : found->second.requests;
}

SIM_API uint64_t sim_httpBytesRead(const char* host, const char* path) {
    std::lock_guard<std::mutex> hold(lock);
    const auto found = counters.find({wide(host), wide(path)});
    return found == counters.end() ? 0 : found->second.bytesRead;
}

SIM_API int sim_httpSessionCount() {
    std::lock_guard<std::mutex> hold(lock);
    return sessions;
}

// Handles opened before a reset still count here until the plug-in closes them.
SIM_API int sim_httpOpenHandles() {
    std::lock_guard<std::mutex> hold(lock);
    return static_cast<int>(handles.size());
}

SIM_API void sim_httpLastSeen(SimHttpSeen* out) {
    if (!out) return;
    std::lock_guard<std::mutex> hold(lock);
    *out = seen;
}

// Returns 1 once enough sessions were opened and the recorded threads have ended, or 0 when time
// runs out. Sessions count from the last reset, not from this call.
SIM_API int sim_httpWait(int sessionsWanted, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> hold(lock);
    if (!changed.wait_until(hold, until, [&] { return sessions >= sessionsWanted; })) return 0;
    std::vector<HANDLE> waiting;
    for (const auto& [id, thread] : threads) waiting.push_back(thread);
    // The threads need this lock for their remaining calls, so waiting for them while holding it
    // would keep them from ending.
    hold.unlock();
    for (HANDLE thread : waiting) {
        // One deadline covers everything: if the sessions take 300 of 1000 ms, the threads share
        // the remaining 700. With no time left, a thread is only polled, so one that has already
        // ended still passes.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (WaitForSingleObject(thread, left.count() > 0 ? static_cast<DWORD>(left.count()) : 0) != WAIT_OBJECT_0)
            return 0;
    }
    return 1;
}
