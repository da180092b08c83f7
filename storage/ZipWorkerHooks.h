// Hands the archive services to the worker thread's file jobs
// (common/context/WorkerThread.h); start-up calls it once.
#pragma once

void ZipInstallWorkerHooks();
