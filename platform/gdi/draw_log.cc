// The draw log: what a DC was asked to draw, in device pixels, for tests
// that check drawing where pixels would be brittle (fonts, anti-aliasing).
#include <cstdio>
#include <map>
#include <set>

#include "platform/gdi/gdi_state.h"

namespace plat {
namespace {

// Collects recorded drawing calls and hands them back on request. LogDraw stamps a call with the
// DC's page, then files it under the window if that window logs, otherwise in the DC itself. The
// take functions move the collected calls out and leave logging switched on.
struct LogBook {
  std::set<std::uint16_t> logging;
  std::map<std::uint16_t, std::vector<DrawCall>> calls;
};

LogBook& Logs() {
  static LogBook logs;
  return logs;
}

}  // namespace

void LogDraw(DeviceContext& dc, DrawCall call) {
  if (!dc.logging) return;
  call.page = dc.page;
  // Calls filed by window outlive the DC they were drawn through, so the drawing of several DCs on
  // one window ends up in one list, in order.
  if (dc.window && WindowLogs(dc.window)) {
    Logs().calls[dc.window.value()].push_back(std::move(call));
  } else {
    dc.log.push_back(std::move(call));
  }
}

bool WindowLogs(HWND hwnd) {
  return Logs().logging.count(hwnd.value()) != 0;
}

}  // namespace plat

std::string DescribeDrawCall(const DrawCall& call) {
  char buffer[160];
  std::string out;
  if (call.page > 0) {
    std::snprintf(buffer, sizeof buffer, "page %d: ", call.page);
    out = buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%s (%d,%d)-(%d,%d)", call.op.c_str(), call.rect.left,
                call.rect.top, call.rect.right, call.rect.bottom);
  out += buffer;
  // A call with a face but no text gets the quotes too, so drawing an empty string still shows as
  // "".
  if (!call.text.empty() || !call.face.empty()) out += " \"" + call.text + "\"";
  if (!call.face.empty()) {
    std::snprintf(buffer, sizeof buffer, " %s %dpx", call.face.c_str(), call.font_height);
    out += buffer;
  }
  std::snprintf(buffer, sizeof buffer, " #%02X%02X%02X", GetRValue(call.color),
                GetGValue(call.color), GetBValue(call.color));
  out += buffer;
  if (call.rop != 0) {
    std::snprintf(buffer, sizeof buffer, " rop 0x%08X", call.rop);
    out += buffer;
  }
  return out;
}

void StartDrawLog(HDC dc) {
  if (plat::DeviceContext* record = plat::FindDc(dc)) record->logging = true;
}

std::vector<DrawCall> TakeDrawLog(HDC dc) {
  plat::DeviceContext* record = plat::FindDc(dc);
  if (record == nullptr) return {};
  std::vector<DrawCall> out = std::move(record->log);
  // A moved-from vector has no promised contents; the clear makes the next take start from an
  // empty log.
  record->log.clear();
  return out;
}

void StartDrawLog(HWND hwnd) {
  plat::Logs().logging.insert(hwnd.value());
}

void StopDrawLog(HWND hwnd) {
  // Calls collected so far stay until TakeDrawLog fetches them.
  plat::Logs().logging.erase(hwnd.value());
}

std::vector<DrawCall> TakeDrawLog(HWND hwnd) {
  auto& calls = plat::Logs().calls;
  auto it = calls.find(hwnd.value());
  if (it == calls.end()) return {};
  std::vector<DrawCall> out = std::move(it->second);
  calls.erase(it);
  return out;
}
