#pragma once
// Primitive type ids that the editor treats in their own way.
namespace TypeIds {
constexpr int kPlainModule = 1;
constexpr int kModuleInput = 138;
constexpr int kModuleOutput = 139;
constexpr int kModuleWirelessOut = 401;
constexpr int kWirelessIn = 402;
constexpr int kUpWirelessOut = 419;
constexpr int kRubyComponent = 1110;
}  // namespace TypeIds
