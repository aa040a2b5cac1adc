#ifndef S_CAM_KEY_MAP_H_INCLUDED
#define S_CAM_KEY_MAP_H_INCLUDED

#include <IEventReceiver.h>
#include <SKeyMap.h>
#include <irrArray.h>
#include <irrTypes.h>

//! One key map entry of the first-person camera and the keyboard-controlled character: an action
//! (ECAM_KEY_ACTION) reached by a key code and, when not 0, a second key code.
struct SCamKeyMap
{
	irr::s32 Action = 0;
	irr::s32 KeyCode = 0;
	irr::s32 SecondKeyCode = 0;
};

//! The actions of a key map; strafing turns the keyboard-controlled character instead.
enum ECAM_KEY_ACTION
{
	ECKA_MOVE_FORWARD = 0,
	ECKA_MOVE_BACKWARD = 1,
	ECKA_STRAFE_LEFT = 2,
	ECKA_STRAFE_RIGHT = 3,
	ECKA_JUMP = 4,
	//! Size of a key-state table indexed by action, as the engine's action list has six.
	ECKA_STATE_COUNT = 6
};

//! Replaces map with the default one: arrows and W, S, A, D to move, space to jump.
inline void setDefaultCamKeyMap(irr::core::array<SCamKeyMap>& map)
{
	static const SCamKeyMap defaults[] = {{ECKA_MOVE_FORWARD, irr::KEY_UP, irr::KEY_KEY_W},
	                                      {ECKA_MOVE_BACKWARD, irr::KEY_DOWN, irr::KEY_KEY_S},
	                                      {ECKA_STRAFE_LEFT, irr::KEY_LEFT, irr::KEY_KEY_A},
	                                      {ECKA_STRAFE_RIGHT, irr::KEY_RIGHT, irr::KEY_KEY_D},
	                                      {ECKA_JUMP, irr::KEY_SPACE, 0}};
	map.clear();
	for (const SCamKeyMap& entry : defaults)
		map.push_back(entry);
}

//! Replaces map with one entry per engine pair whose action is 0 to 4, without second keys; the
//! other pairs are left out. None or a count of 0 leaves the map empty.
inline void setCamKeyMap(irr::core::array<SCamKeyMap>& map, const irr::SKeyMap* keys, irr::u32 count)
{
	map.clear();
	for (irr::u32 i = 0; keys && i < count; ++i)
	{
		if (irr::s32(keys[i].Action) < ECKA_MOVE_FORWARD || irr::s32(keys[i].Action) > ECKA_JUMP)
			continue;
		SCamKeyMap entry = {irr::s32(keys[i].Action), irr::s32(keys[i].KeyCode), 0};
		map.push_back(entry);
	}
}

//! The action of the first entry that key reaches, or -1 when none does.
inline irr::s32 findCamKeyAction(const irr::core::array<SCamKeyMap>& map, irr::s32 key)
{
	for (irr::u32 i = 0; i < map.size(); ++i)
		if (map[i].KeyCode == key || (map[i].SecondKeyCode != 0 && map[i].SecondKeyCode == key))
			return map[i].Action;
	return -1;
}

#endif
