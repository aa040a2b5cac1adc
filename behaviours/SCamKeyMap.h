#ifndef S_CAM_KEY_MAP_H_INCLUDED
#define S_CAM_KEY_MAP_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>

//! One entry of a controller's key map: an action (0 forward, 1 backward, 2 strafe or turn left,
//! 3 strafe or turn right, 4 jump) and up to two engine key codes; a second key of 0 is none.
struct SCamKeyMap
{
	irr::s32 Action = 0;
	irr::s32 KeyCode = 0;
	irr::s32 SecondKeyCode = 0;
};

//! Arrows and W, S, A, D to walk, space to jump.
inline irr::core::array<SCamKeyMap> getDefaultCamKeyMap()
{
	static const irr::s32 keys[5][3] = {{0, 38, 87}, {1, 40, 83}, {2, 37, 65}, {3, 39, 68}, {4, 32, 0}};
	irr::core::array<SCamKeyMap> map;
	for (const irr::s32* entry : keys)
	{
		SCamKeyMap key;
		key.Action = entry[0];
		key.KeyCode = entry[1];
		key.SecondKeyCode = entry[2];
		map.push_back(key);
	}
	return map;
}

//! The action of the first entry that names the key as its first or second key; -1 for none.
inline irr::s32 findCamKeyAction(const irr::core::array<SCamKeyMap>& map, irr::s32 key)
{
	for (irr::u32 i = 0; i < map.size(); ++i)
		if (map[i].KeyCode == key || (map[i].SecondKeyCode != 0 && map[i].SecondKeyCode == key))
			return map[i].Action;
	return -1;
}

#endif
