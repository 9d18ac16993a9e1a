#include "host/application.h"

#include <glib.h>

#include "host/app_commands.h"
#include "host/export_files.h"
#include "host/identity.h"
#include "host/opener.h"
#include "host/printers.h"
#include "host/sql_commands.h"
#include "store/migrations.h"

namespace zellivant::host {
namespace {

constexpr unsigned kSqlWorkers = 4;

}  // namespace

CoreApplication::CoreApplication(const std::filesystem::path& config_dir, Dispatcher::PostToMain post_to_main)
    : sql_(config_dir),
      backups_(config_dir, identity::kDatabaseUrl, sql_),
      workers_(std::make_unique<WorkerPool>(kSqlWorkers)),
      serial_(std::make_unique<WorkerPool>(1)),
      dispatcher_(std::make_unique<Dispatcher>(commands_, *workers_, *serial_, std::move(post_to_main))) {
  // Updates are not carried: nothing in the page asks for them, so their commands stay unknown and refused.
  register_opener_commands(commands_);
  register_database_folder_command(commands_, config_dir);
  // Databases open only when the page first asks.
  sql_.register_migrations(identity::kDatabaseUrl, store::builtin_migrations());
  register_sql_commands(commands_, sql_);
  register_app_commands(commands_);
  register_printer_commands(commands_);
  backups_.register_commands(commands_, chosen_files_);
  register_export_commands(commands_, chosen_files_, sql_);
}

CoreApplication::~CoreApplication() {
  dispatcher_.reset();
  serial_.reset();
  workers_.reset();
  sql_.close_all();
}

std::filesystem::path CoreApplication::default_config_dir() {
  return std::filesystem::path(g_get_user_config_dir()) / identity::kApplicationId;
}

}  // namespace zellivant::host
