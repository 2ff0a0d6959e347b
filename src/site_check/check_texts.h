#pragma once

// The words of a site check, as the list, the export and the command show them (UTF-8).

namespace site_check::texts {

// 状态 of a site that gave no answer.
inline constexpr const char* TIMEOUT = "超时";
inline constexpr const char* REFUSED = "拒绝连接";
inline constexpr const char* UNRESOLVED = "无法解析域名";
inline constexpr const char* CERTIFICATE = "证书错误";
inline constexpr const char* SECURE_CHANNEL = "加密连接失败";
inline constexpr const char* BROKEN = "连接中断";
inline constexpr const char* TOO_MANY_REDIRECTS = "重定向过多";
inline constexpr const char* BAD_ANSWER = "应答无效";
inline constexpr const char* FAILED = "连接失败";
inline constexpr const char* NOT_AN_ADDRESS = "不是网址";
inline constexpr const char* BAD_ADDRESS = "网址无效";

} // namespace site_check::texts
