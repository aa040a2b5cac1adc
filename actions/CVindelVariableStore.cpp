/*
 * Keeps variables in one list, found by name without regard to ASCII case, and answers property
 * names with snapshots made on the spot. A lookup tries the list first, then the property form,
 * and last makes a new variable if asked to. onVariableChanged carries a changed value back to the
 * property its name stands for, and the persistent store exchanges values as text. A new entry
 * renews the generation, which tells caches to look up again.
 */
#include "actions/CVindelVariableStore.h"

#include <atomic>
#include <cstring>

#include "actions/CVindelVariable.h"
#include "actions/VindelPropertyVariables.h"
#include "platform/COrvPersistentStore.h"
#include "platform/IOrvSoundEngine.h"

using namespace irr;

const c8* const CVindelVariableStore::PERSISTENT_KEY = "Software\\Halcyra\\OrvaneApp";

namespace
{
//! Shared by every store, so that a generation never names two stores' sets.
u64 nextGeneration()
{
	static std::atomic<u64> last(0);
	// Increments first, so the first generation is 1 and the 0 of an empty COrvCachedVariable
	// matches no store.
	return ++last;
}
} // namespace

CVindelVariableStore::CVindelVariableStore(IOrvSoundEngine* soundEngine, COrvPersistentStore* persistentStore)
    : SoundEngine(soundEngine), PersistentStore(persistentStore), Generation(nextGeneration())
{
	if (SoundEngine)
		SoundEngine->grab();
	if (PersistentStore)
		PersistentStore->grab();
}

CVindelVariableStore::~CVindelVariableStore()
{
	// Gives back the list's own reference; a variable that a caller still holds lives on.
	for (u32 i = 0; i < Variables.size(); ++i)
		Variables[i]->drop();
	if (PersistentStore)
		PersistentStore->drop();
	if (SoundEngine)
		SoundEngine->drop();
}

IOrvVariable* CVindelVariableStore::getVariableByIndex(u32 index) const
{
	return index < Variables.size() ? Variables[index] : nullptr;
}

bool CVindelVariableStore::holds(const IOrvVariable* variable) const
{
	// Compares addresses, not names, so a property snapshot doesn't count as held.
	for (u32 i = 0; i < Variables.size(); ++i)
		if (Variables[i] == variable)
			return true;
	return false;
}

namespace
{
c8 lowerAscii(c8 c)
{
	return c >= 'A' && c <= 'Z' ? c8(c - 'A' + 'a') : c;
}

//! Compares in place: every lookup walks the whole list, so no temporary string per name.
bool equalsIgnoringAsciiCase(const core::stringc& stored, const c8* name)
{
	const c8* text = stored.c_str();
	u32 i = 0;
	for (; text[i] && name[i]; ++i)
		if (lowerAscii(text[i]) != lowerAscii(name[i]))
			return false;
	// Equal only if both texts ended together: "Score" and "SCORE" both stand at their zero at
	// index 5, while "Score2" still has its '2' there.
	return text[i] == name[i];
}
} // namespace

IOrvVariable* CVindelVariableStore::findStored(const c8* name) const
{
	for (u32 i = 0; i < Variables.size(); ++i)
		if (equalsIgnoringAsciiCase(Variables[i]->getNameString(), name))
			return Variables[i];
	return nullptr;
}

IOrvVariable* CVindelVariableStore::createPropertyVariable(const c8* name, scene::ISceneManager* currentScene) const
{
	if (!hasPropertyVariableForm(name))
		return nullptr;
	SVindelPropertyVariableTarget target;
	if (!resolvePropertyVariableName(name, currentScene, target))
		return nullptr;
	// Not added to the list: the caller gets the sole reference, and the next lookup reads the
	// property afresh.
	CVindelVariable* variable = new CVindelVariable();
	variable->setName(name);
	readPropertyVariable(target, SoundEngine, variable);
	return variable;
}

IOrvVariable* CVindelVariableStore::getVariable(const c8* name, bool create,
                                                scene::ISceneManager* currentScene)
{
	if (!name)
		return nullptr;
	// A stored variable wins over a property of the same name.
	if (IOrvVariable* stored = findStored(name))
	{
		stored->grab();
		return stored;
	}
	if (IOrvVariable* special = createPropertyVariable(name, currentScene))
		return special;
	if (!create)
		return nullptr;
	CVindelVariable* variable = new CVindelVariable();
	variable->setName(name);
	Variables.push_back(variable);
	Generation = nextGeneration();
	// The reference from new belongs to the list, this second one to the caller.
	variable->grab();
	return variable;
}

void CVindelVariableStore::onVariableChanged(IOrvVariable* variable, scene::ISceneManager* currentScene)
{
	// Every change of every variable passes here: ordinary names leave before any work.
	if (!variable || !hasPropertyVariableForm(variable->getName()))
		return;
	SVindelPropertyVariableTarget target;
	if (resolvePropertyVariableName(variable->getName(), currentScene, target))
		writePropertyVariable(target, SoundEngine, variable);
}

bool CVindelVariableStore::loadVariable(IOrvVariable* variable)
{
	// One byte more than a stored text may have, so that the text always ends in a zero.
	c8 buffer[MAX_PERSISTENT_LENGTH + 1];
	memset(buffer, 0, sizeof(buffer));
	if (!PersistentStore->readString(PERSISTENT_KEY, variable->getName(), buffer, sizeof(buffer)))
		return false;
	// The variable becomes a string whatever it was: an integer 5 saved earlier comes back as the
	// text "5".
	variable->setValueAsString(buffer);
	return true;
}

bool CVindelVariableStore::storeOrLoadVariable(IOrvVariable* variable, bool load)
{
	// loadVariable relies on this check and uses both pointers without testing them.
	if (!variable || !PersistentStore)
		return false;
	if (load)
		return loadVariable(variable);
	return PersistentStore->writeString(PERSISTENT_KEY, variable->getName(), variable->getValueAsString());
}
