// "sql.load/execute/executeMany/select/close": each connection applies its calls on its own thread, in order.
#include "services/sql_service.h"

#include <exception>
#include <map>
#include <optional>

#include "core/main_loop.h"
#include "core/task_pool.h"
#include "services/sql_binding.h"
#include "services/sql_connection_url.h"
#include "services/sql_database.h"

namespace kest {

namespace {

std::string invalid(std::string_view op, std::string_view what) {
  return "invalid arguments for sql." + std::string(op) + ": " + std::string(what);
}

// A missing key and a value of another type give the same error, which names the operation and the
// key.
Result<std::string> text_arg(std::string_view op, const Json& args, const char* key) {
  auto field = args.find(key);
  if (field == args.end() || !field->is_string()) {
    return fail(invalid(op, std::string(key) + " must be a string"));
  }
  return field->get<std::string>();
}

struct StatementArgs {
  std::string db;
  std::string query;
  Json values;
};

// Runs before anything is queued, so malformed arguments are answered at once and never reach the
// database. Missing or null "values" count as an empty list, which suits a query without
// parameters.
Result<StatementArgs> statement_args(std::string_view op, const Json& args) {
  auto db = text_arg(op, args, "db");
  if (!db) return fail(db.error());
  auto query = text_arg(op, args, "query");
  if (!query) return fail(query.error());
  Json values = Json::array();
  if (auto field = args.find("values"); field != args.end() && !field->is_null()) {
    if (!field->is_array()) return fail(invalid(op, "values must be a list"));
    values = *field;
  }
  if (auto checked = check_bind_values(values); !checked) return fail(checked.error());
  return StatementArgs{std::move(db.value()), std::move(query.value()), std::move(values)};
}

std::string not_loaded(const std::string& handle) { return "database " + handle + " not loaded"; }

// One database the page loaded. The database is touched only on the worker thread.
struct Connection {
  // Empty until an open succeeds, and again after a close. Calls therefore test it when they run,
  // not when they are queued.
  std::optional<SqlDatabase> database;
  // Declared last so that it stops (finishing the calls already queued) before the database closes.
  TaskPool worker{1};
};

// Checks arguments and looks up connections on the calling thread, then queues the database work
// on the connection's worker. Each call is answered once: directly when its arguments or handle
// are refused, otherwise through run_on.
class SqlService final : public Service {
 public:
  explicit SqlService(const HostEnvironment& env) : config_dir_(env.config_dir) {}
  std::string_view name() const override { return "sql"; }

  void call(std::string_view op, const Json& args, Reply reply) override {
    if (op == "load") return load(args, std::move(reply));
    if (op == "execute" || op == "select") return statement(op, args, std::move(reply));
    if (op == "executeMany") return execute_many(args, std::move(reply));
    if (op == "close") return close(args, std::move(reply));
    reply(fail("unknown operation: sql." + std::string(op)));
  }

 private:
  void load(const Json& args, Reply reply) {
    auto url = text_arg("load", args, "url");
    if (!url) return reply(fail(url.error()));
    auto file = database_file(url.value(), config_dir_);
    if (!file) return reply(fail(file.error()));
    // The whole url is the key and also the handle the page gets back, so loading "sqlite:a.db"
    // twice reaches the same Connection. The entry is made before the file is opened and stays
    // even when opening fails.
    auto& connection = connections_[url.value()];
    if (!connection) connection = std::make_unique<Connection>();
    // A connection that failed to open, or was closed, opens again on the next load.
    run_on(*connection, std::move(reply),
           [file = file.value(), handle = url.value()](Connection& c) -> Result<Json> {
             // Loading a database that is already open changes nothing and just returns the handle
             // again.
             if (!c.database) {
               auto opened = SqlDatabase::open(file);
               if (!opened) return fail(opened.error());
               c.database.emplace(std::move(opened.value()));
             }
             return Json(handle);
           });
  }

  void statement(std::string_view op, const Json& args, Reply reply) {
    auto parsed = statement_args(op, args);
    if (!parsed) return reply(fail(parsed.error()));
    // Finding an entry shows only that a load was asked for. Whether the database is open is known
    // when the work runs, since a load, a failed open or a close may still be queued ahead of it.
    Connection* connection = find(parsed.value().db);
    if (!connection) return reply(fail(not_loaded(parsed.value().db)));
    // The two operations are queued separately because their result types differ: a select yields
    // finished JSON text, an execute a Json object.
    if (op == "select") {
      return run_on(*connection, std::move(reply),
                    [call = std::move(parsed.value())](Connection& c) -> Result<JsonText> {
                      if (!c.database) return fail(not_loaded(call.db));
                      return c.database->select(call.query, call.values);
                    });
    }
    run_on(*connection, std::move(reply),
           [call = std::move(parsed.value())](Connection& c) -> Result<Json> {
             if (!c.database) return fail(not_loaded(call.db));
             return c.database->execute(call.query, call.values);
           });
  }

  // The rows come as JSON text: one string crosses from the page far faster than
  // thousands of lists of values as a structured message.
  void execute_many(const Json& args, Reply reply) {
    auto handle = text_arg("executeMany", args, "db");
    if (!handle) return reply(fail(handle.error()));
    auto query = text_arg("executeMany", args, "query");
    if (!query) return reply(fail(query.error()));
    auto rows_text = text_arg("executeMany", args, "rows");
    if (!rows_text) return reply(fail(rows_text.error()));
    Connection* connection = find(handle.value());
    if (!connection) return reply(fail(not_loaded(handle.value())));
    run_on(*connection, std::move(reply),
           [db = std::move(handle.value()), query = std::move(query.value()),
            text = std::move(rows_text.value())](Connection& c) -> Result<Json> {
             if (!c.database) return fail(not_loaded(db));
             // Parsing happens on the worker, so a large text does not hold up the main thread.
             // The last argument turns exceptions off: bad text gives a discarded value, tested
             // next.
             Json rows = Json::parse(text, nullptr, false);
             if (rows.is_discarded()) return fail(invalid("executeMany", "rows must be JSON text"));
             return c.database->execute_many(query, rows);
           });
  }

  void close(const Json& args, Reply reply) {
    auto handle = text_arg("close", args, "db");
    if (!handle) return reply(fail(handle.error()));
    Connection* connection = find(handle.value());
    if (!connection) return reply(fail(not_loaded(handle.value())));
    // The close waits its turn behind the calls queued earlier, so those still find the database
    // open. Calls queued after it get the "not loaded" error until another load.
    run_on(*connection, std::move(reply), [handle = handle.value()](Connection& c) -> Result<Json> {
      if (!c.database) return fail(not_loaded(handle));
      // Only the database goes. The Connection and its worker stay in the map, because this lambda
      // runs on that worker and later calls may already be queued there.
      c.database.reset();
      return Json(nullptr);
    });
  }

  Connection* find(const std::string& handle) {
    auto found = connections_.find(handle);
    return found == connections_.end() ? nullptr : found->second.get();
  }

  // Queues `work` behind the connection's earlier calls; the reply goes back on the main thread.
  template <typename Work>
  static void run_on(Connection& connection, Reply reply, Work work) {
    // The connection is captured by reference, which holds because the map owns it through a
    // unique_ptr: adding other connections does not move it.
    connection.worker.run([&connection, reply = std::move(reply), work = std::move(work)] {
      // The type follows what `work` returns, Result<Json> or Result<JsonText>. The optional lets
      // either the try or the catch fill it.
      std::optional<decltype(work(connection))> result;
      try {
        result.emplace(work(connection));
      } catch (const std::exception& e) {
        // A standard exception becomes an ordinary failure, so the page still gets its reply and
        // the worker goes on to the next call.
        result.emplace(fail(e.what()));
      }
      post_to_main(
          [reply, result = std::move(*result)]() mutable { reply(std::move(result)); });
    });
  }

  std::filesystem::path config_dir_;
  // Main thread only. Connections stay for the life of the service, so a queued
  // call never outlives its connection.
  std::map<std::string, std::unique_ptr<Connection>> connections_;
};

}  // namespace

std::unique_ptr<Service> make_sql_service(HostEnvironment& env) {
  return std::make_unique<SqlService>(env);
}

}  // namespace kest
