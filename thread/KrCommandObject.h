// The command object an engine thread executes (a thread record's
// m_pCommand). Its class belongs to the command dispatcher; the thread body
// only has it finished when the thread ends, through the finisher the
// dispatcher installs.
#pragma once

// Finishes and deletes a command object.
using KrCommandFinisherFn = void (*)(void* command);

void KrSetCommandObjectFinisher(KrCommandFinisherFn finisher);
// Runs the installed finisher on `command`; without one the object is only
// forgotten (no command objects are made before the dispatcher installs it).
void KrFinishCommandObject(void* command);
