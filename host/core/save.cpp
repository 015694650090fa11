#include "save.hpp"

#include <exception>
#include <memory>

#include <gio/gio.h>

#include "file_names.hpp"
#include "protocol.hpp"
#include "replace_file.hpp"

namespace vellumo {

namespace fs = std::filesystem;

namespace {

struct SaveJob {
  Bytes body;
  std::string proposed_name;
  SaveDialog* dialog;
  SaveSession* session;
  std::shared_ptr<Responder> responder;
  // Counts from the command's start until the job has answered.
  std::unique_ptr<SaveSession::Running> running;
};

void answer(SaveJob& job) {
  SaveDialogRequest ask{std::string(save_dialog_title), std::move(job.proposed_name),
                        std::string(save_filter_name), {"html"}, job.session->start_folder()};
  const auto chosen = job.dialog->ask(ask);
  if (!chosen) {
    job.responder->resolve(nullptr);
    return;
  }
  const auto written = write_file_replacing(*chosen, job.body);
  // The book is released as soon as it is on disk, before the page hears.
  Bytes().swap(job.body);
  if (!written) {
    job.responder->reject(written.error());
    return;
  }
  job.session->remember_folder(chosen->parent_path());
  job.responder->resolve(display_path(*chosen));
}

void run_save(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& job = *static_cast<SaveJob*>(data);
  try {
    answer(job);
  } catch (const std::exception& error) {
    job.responder->reject(std::string("the save failed: ") + error.what());
  } catch (...) {
    job.responder->reject("the save failed");
  }
  Bytes().swap(job.body);
  // Counted out here, on the worker: the task itself is freed only when the
  // main loop next runs, which it may no longer do at exit.
  job.running.reset();
  g_task_return_boolean(task, TRUE);
}

void finish_job(gpointer data) {
  auto* job = static_cast<SaveJob*>(data);
  // A task dropped without running (the pool shutting down) still answers.
  job->responder->reject("the save ended without a result");
  delete job;
}

}  // namespace

void save_flipbook(CommandRequest& request, SaveDialog& dialog, SaveSession& session) {
  auto running = std::make_unique<SaveSession::Running>(session);
  // The book moves out of the request to the worker: never copied on the UI thread.
  auto body = take_raw_body(request);
  if (!body) {
    request.responder->reject(body.error());
    return;
  }
  const auto header = decoded_header(request.headers, protocol::header_file_name);
  auto* job = new SaveJob{std::move(body).value(), default_file_name(header), &dialog, &session,
                          request.responder, std::move(running)};

  // The dialog blocks its thread until the user answers and the write may be
  // long, so both run on a worker of GLib's pool, never on the UI thread.
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, job, finish_job);
  g_task_run_in_thread(task, run_save);
  g_object_unref(task);
}

}  // namespace vellumo
