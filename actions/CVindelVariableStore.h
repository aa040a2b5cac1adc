#ifndef C_VINDEL_VARIABLE_STORE_H_INCLUDED
#define C_VINDEL_VARIABLE_STORE_H_INCLUDED

#include <IReferenceCounted.h>
#include <irrArray.h>
#include <irrTypes.h>

namespace irr
{
namespace scene
{
class ISceneManager;
}
} // namespace irr
class IOrvVariable;
class IOrvSoundEngine;
class COrvPersistentStore;

//! The document's variables for a whole run: names compared ignoring ASCII case, special
//! "#object.property" names that read and write live properties, and persistence in the store.
class CVindelVariableStore : public virtual irr::IReferenceCounted
{
public:
	//! The key under which stored variables live, one string value per variable.
	static const irr::c8* const PERSISTENT_KEY;
	//! Bytes a stored value may have; a longer one does not fit the read buffer and is not loaded.
	enum
	{
		MAX_PERSISTENT_LENGTH = 4083
	};

	//! Grabs both; either may be none (no sound volume, no persistence).
	CVindelVariableStore(IOrvSoundEngine* soundEngine, COrvPersistentStore* persistentStore);
	~CVindelVariableStore() override;

	//! The variable of that name with a reference for the caller to drop. A special name that
	//! resolves in currentScene gives a new snapshot that is not kept. Otherwise, with create set, a
	//! new integer 0 is kept and returned; else none.
	IOrvVariable* getVariable(const irr::c8* name, bool create, irr::scene::ISceneManager* currentScene);
	//! Writes a variable with a special name back to what it stands for; nothing for others.
	void onVariableChanged(IOrvVariable* variable, irr::scene::ISceneManager* currentScene);
	//! Saves the value's text, or loads a stored text into the variable. False when nothing was
	//! saved or loaded; the variable is then unchanged.
	bool storeOrLoadVariable(IOrvVariable* variable, bool load);

	irr::u32 getVariableCount() const { return Variables.size(); }
	//! Changes whenever the set of variables changes. No two stores ever share a value, so a
	//! variable kept with the generation it was found in is still this store's while they match.
	irr::u64 getGeneration() const { return Generation; }
	//! Whether the variable is one this store keeps, rather than a snapshot of a special name.
	bool holds(const IOrvVariable* variable) const;
	//! Borrowed; in creation order, none beyond the count.
	IOrvVariable* getVariableByIndex(irr::u32 index) const;

private:
	IOrvVariable* findStored(const irr::c8* name) const;
	IOrvVariable* createPropertyVariable(const irr::c8* name, irr::scene::ISceneManager* currentScene) const;
	bool loadVariable(IOrvVariable* variable);

	IOrvSoundEngine* SoundEngine;
	COrvPersistentStore* PersistentStore;
	irr::core::array<IOrvVariable*> Variables;
	irr::u64 Generation;
};

#endif
