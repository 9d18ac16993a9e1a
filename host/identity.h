// Fixed identity of the application, compiled in.
#pragma once

namespace zellivant::host::identity {

inline constexpr const char* kProductName = "zellivant";
inline constexpr const char* kApplicationId = "com.zellivant.desktop";
inline constexpr const char* kVersion = "0.1.0";
inline constexpr const char* kWindowTitle = "Zellivant";
inline constexpr const char* kMainWindowLabel = "main";
inline constexpr int kInitialWidth = 1280;
inline constexpr int kInitialHeight = 800;

// The page's origin; the bridge serves messages only while the main frame is on it.
inline constexpr const char* kScheme = "zellivant";
inline constexpr const char* kHost = "localhost";
inline constexpr const char* kStartUrl = "zellivant://localhost/index.html";

// The database every page uses.
inline constexpr const char* kDatabaseUrl = "sqlite:local_erp.db";

}  // namespace zellivant::host::identity
