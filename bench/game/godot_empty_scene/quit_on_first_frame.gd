# Ends the run on the first frame, so the run's CPU time is the engine's start-up.
extends Spatial

func _process(_delta):
	get_tree().quit()
