// The player: a published program is a copy of this executable with a document and a settings
// record appended.
#include "player/CPlayer.h"

int main(int argc, char** argv)
{
	const SPlayerStartOptions options = SPlayerStartOptions::parse(argc, argv);
	CPlayer* player = new CPlayer(options);
	player->run();
	delete player;
	return 0;
}
