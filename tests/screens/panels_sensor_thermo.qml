// The sensor panel of one kind.
SensorScene { kind: 0; dialog: ""; shotName: "panels_sensor_thermo" }
